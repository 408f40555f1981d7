// Interface identifiers of the stand-in map shell. Three are the shell's own
// (viewer/include/GrymCore_TLB.h); the other seven belong to this stand-in alone,
// since the viewer never asks for those interfaces by identifier but COM needs
// one to carry them between processes. standin_types.idl repeats them all.
#pragma once

#include "GrymCore_TLB.h"

namespace standin {

template <typename Interface>
const IID& IidOf();

#define TARNI_STANDIN_IID(Interface, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  template <>                                                                \
  inline const IID& IidOf<grym::Interface>() {                               \
    static constexpr IID iid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
    return iid;                                                              \
  }

TARNI_STANDIN_IID(IBaseList, 0xC5AA0CB2, 0x6B06, 0x46D1, 0xBC, 0x99, 0x6A, 0xC5, 0x43, 0x30, 0x7F, 0x44)
TARNI_STANDIN_IID(IBaseEnumerator, 0xC208887D, 0x444B, 0x484F, 0x94, 0x1A, 0x5B, 0x60, 0xF2, 0xF0, 0xC0, 0x67)
TARNI_STANDIN_IID(IBaseEntry, 0x403510C3, 0x2972, 0x4174, 0x8D, 0x37, 0xF7, 0x75, 0x9B, 0xDD, 0x09, 0x5B)
TARNI_STANDIN_IID(IBaseView, 0xE6660BAA, 0xB866, 0x49F8, 0x8F, 0xAD, 0xAE, 0x87, 0x2E, 0x08, 0x84, 0xBF)
TARNI_STANDIN_IID(IPointFactory, 0xB26B21BF, 0x39FA, 0x4C8C, 0x9B, 0xAF, 0xDF, 0xB8, 0xA1, 0xA6, 0xC0, 0x5B)
TARNI_STANDIN_IID(IMapContainer, 0x6D6EAC28, 0x00C1, 0x4E7E, 0xA0, 0xCE, 0x91, 0x36, 0x60, 0xFB, 0x5E, 0xA3)
TARNI_STANDIN_IID(IMap, 0x2D318F4C, 0x96B3, 0x4C11, 0x87, 0x89, 0x26, 0xBA, 0xF6, 0xD5, 0xAE, 0x64)

#undef TARNI_STANDIN_IID

template <>
inline const IID& IidOf<grym::IShellApplication>() { return grym::IID_IShellApplication; }
template <>
inline const IID& IidOf<grym::IMapPoint>() { return grym::IID_IMapPoint; }
template <>
inline const IID& IidOf<grym::ICoordinateConverter>() { return grym::IID_ICoordinateConverter; }

}  // namespace standin
