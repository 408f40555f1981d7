// COM security of the elevated programs; see elevated_com.h.
#include "tarni/setup/elevated_com.h"

#include <objbase.h>

namespace tarni::setup {

HRESULT SetElevatedComSecurity() {
  return CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IDENTIFY,
                              nullptr, EOAC_NO_CUSTOM_MARSHAL, nullptr);
}

}  // namespace tarni::setup
