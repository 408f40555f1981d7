// The stand-in map shell's objects: every object the viewer calls, at the
// method positions of viewer/include/GrymCore_TLB.h, and the class object that makes
// the application object. Served in-process by TarniMapShell.dll and out of
// process by the stand-in shell executable of the installer's tests.
//
// What a connection serves comes from the loader given to the class object
// and is read when an application object is created. Every call is appended
// to the log as one UTF-8 line "<object>.<method> <arguments> -><result> [live N]",
// where N is the number of stand-in objects alive after the call; the final
// release of an object adds "free <object> [live N]". A release past zero
// logs "ERROR over-release <object>" instead of freeing twice. A slow shell
// (Settings::callDelayMs) waits before it answers each call.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "GrymCore_TLB.h"
#include "shell_objects.h"
#include "standin_iids.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace standin {

// Private interface that lets the stand-in recognise its own objects among
// the arguments it receives.
// {6B0E4C59-3D6A-4E55-9A3C-1F1D2B7C8E01}
inline constexpr IID IID_IStandInObject = {
    0x6b0e4c59, 0x3d6a, 0x4e55, {0x9a, 0x3c, 0x1f, 0x1d, 0x2b, 0x7c, 0x8e, 0x01}};

struct IStandInObject : public IUnknown {
  virtual std::wstring Describe() = 0;
};

void AppendLine(const std::wstring& path, const std::wstring& line) {
  const std::string utf8 = tarni::win::Narrow(line + L"\r\n");
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

namespace {

std::atomic<long> g_live{0};

void Log(const Config& config, const std::wstring& line) {
  if (config.logPath.empty()) return;
  AppendLine(config.logPath, line + L" [live " + std::to_wstring(g_live.load()) + L"]");
}

// A slow shell takes this long over every call (kNever: it never answers).
void Pause(const Config& config) {
  if (config.callDelayMs) Sleep(config.callDelayMs);
}

// Shortest text that reads back as the same double, so a test can compare a
// logged argument exactly.
std::wstring Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::wstring(buffer, result.ptr);
}

std::wstring Quoted(BSTR text) {
  if (!text) return L"null";
  return L"\"" + std::wstring(text, SysStringLen(text)) + L"\"";
}

std::wstring Describe(IUnknown* object) {
  if (!object) return L"null";
  IStandInObject* own = nullptr;
  if (FAILED(object->QueryInterface(IID_IStandInObject, reinterpret_cast<void**>(&own))) || !own)
    return L"foreign";
  std::wstring text = own->Describe();
  own->Release();
  return text;
}

// Reference counting, the live count, the release log and the log of calls
// to methods the viewer must not use, shared by all stand-in objects, each
// serving one interface. IUnknown and the private interface are answered
// here, the object's own interface through Offer (by its identifier in
// standin_iids.h, which COM asks for when it carries the object to another
// process); a class that may withhold its interface overrides Offer.
template <typename Interface>
class Object : public Interface, public IStandInObject {
 public:
  Object(std::shared_ptr<const Config> config, std::wstring role)
      : config_(std::move(config)), role_(std::move(role)) {
    ++g_live;
  }
  virtual ~Object() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown)
      *out = static_cast<Interface*>(this);
    else if (iid == IID_IStandInObject)
      *out = static_cast<IStandInObject*>(this);
    else
      *out = Offer(iid);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    if (refs_ <= 0) {
      Log(*config_, L"ERROR over-release " + role_);
      return 0;
    }
    const long left = --refs_;
    if (left == 0) {
      --g_live;
      Log(*config_, L"free " + role_);
      // Kept allocated on purpose: a later call through a dangling pointer
      // then reaches the over-release check instead of freed memory.
    }
    return static_cast<ULONG>(left);
  }
  std::wstring Describe() override { return role_; }
  // What the object is called in the log.
  const std::wstring& role() const { return role_; }
  using Served = Interface;

 protected:
  // The object's own interface; a class that withholds it says so here.
  virtual void* Offer(REFIID iid) {
    return iid == IidOf<Interface>() ? static_cast<Interface*>(this) : nullptr;
  }
  // Logs one call, after the shell's delay per call.
  void Call(const std::wstring& text) const {
    Pause(*config_);
    Log(*config_, text);
  }
  // A method the viewer has no business calling: logged as "<role>.<n>".
  HRESULT Unexpected(int n) {
    Call(role_ + L"." + std::to_wstring(n));
    return E_NOTIMPL;
  }
  const Config& config() const { return *config_; }
  const std::shared_ptr<const Config>& shared() const { return config_; }
  // Hands out a new object from `make` through `out`, unless the shell
  // withholds `withheld` or the call is `refused`; logs "<call> -><the new
  // object's role>", or "<call> ->none" with E_FAIL.
  template <typename Out, typename Make>
  HRESULT HandOut(Out** out, const std::wstring& call, const wchar_t* withheld, Make make, bool refused = false) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (refused || config().Withholds(withheld)) {
      Call(call + L" ->none");
      return E_FAIL;
    }
    auto* made = make();
    *out = static_cast<typename std::remove_pointer_t<decltype(made)>::Served*>(made);
    Call(call + L" ->" + made->role());
    return S_OK;
  }

 private:
  std::shared_ptr<const Config> config_;
  std::wstring role_;
  std::atomic<long> refs_{1};
};

class MapPoint final : public Object<grym::IMapPoint> {
 public:
  MapPoint(std::shared_ptr<const Config> c, bool mapKind, double first, double second)
      : Object(std::move(c), mapKind ? L"mappoint" : L"geopoint"),
        mapKind_(mapKind), first_(first), second_(second) {}
  HRESULT STDMETHODCALLTYPE GetFirst(double* value) override {
    if (value) *value = first_;
    Call(role() + L".1 ->" + Number(first_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved2() override { return Unexpected(2); }
  HRESULT STDMETHODCALLTYPE GetSecond(double* value) override {
    if (value) *value = second_;
    Call(role() + L".3 ->" + Number(second_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return Unexpected(4); }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Unexpected(5); }
  std::wstring Describe() override {
    return std::wstring(mapKind_ ? L"map(" : L"geo(") + Number(first_) + L"," + Number(second_) +
           L")";
  }
  double first() const { return first_; }
  double second() const { return second_; }

 private:
  bool mapKind_;
  double first_, second_;
};

class Converter final : public Object<grym::ICoordinateConverter> {
 public:
  explicit Converter(std::shared_ptr<const Config> c) : Object(std::move(c), L"source") {}
  HRESULT STDMETHODCALLTYPE Reserved1() override {
    Call(L"converter.1");
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GeoToMap(grym::IMapPoint* geo, grym::IMapPoint** out) override {
    if (!out) return E_POINTER;
    const std::wstring args = L"converter.2 point=" + standin::Describe(geo);
    return HandOut(out, args, L"mappoint", [&] {
      double first = 0, second = 0;
      IStandInObject* own = nullptr;
      if (SUCCEEDED(geo->QueryInterface(IID_IStandInObject, reinterpret_cast<void**>(&own)))) {
        auto* point = static_cast<MapPoint*>(own);
        first = point->first();
        second = point->second();
        own->Release();
      }
      return new MapPoint(shared(), true, first, second);
    }, !geo);
  }

 private:
  void* Offer(REFIID iid) override {
    if (iid != grym::IID_ICoordinateConverter) return nullptr;
    const bool offered = !config().Withholds(L"converter");
    Call(std::wstring(L"source.QI converter ->") + (offered ? L"converter" : L"none"));
    return offered ? static_cast<grym::ICoordinateConverter*>(this) : nullptr;
  }
};

class Map final : public Object<grym::IMap> {
 public:
  explicit Map(std::shared_ptr<const Config> c) : Object(std::move(c), L"map") {}
  HRESULT STDMETHODCALLTYPE Reserved1() override { return Unexpected(1); }
  HRESULT STDMETHODCALLTYPE Reserved2() override { return Unexpected(2); }
  HRESULT STDMETHODCALLTYPE Refresh(LONG value) override {
    Call(L"map.3 " + std::to_wstring(value));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE MoveTo(grym::IMapPoint* point, LONG scale, LONG a, LONG b) override {
    Call(L"map.4 point=" + standin::Describe(point) + L" " + std::to_wstring(scale) + L" " +
         std::to_wstring(a) + L" " + std::to_wstring(b));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Unexpected(5); }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return Unexpected(6); }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return Unexpected(7); }
  HRESULT STDMETHODCALLTYPE Reserved8() override { return Unexpected(8); }
  HRESULT STDMETHODCALLTYPE Reserved9() override { return Unexpected(9); }
  HRESULT STDMETHODCALLTYPE Reserved10() override { return Unexpected(10); }
  HRESULT STDMETHODCALLTYPE Reserved11() override { return Unexpected(11); }
  HRESULT STDMETHODCALLTYPE GetConverterSource(IUnknown** out) override {
    return HandOut(out, L"map.12", L"source", [&] { return new Converter(shared()); });
  }
};

class MapContainer final : public Object<grym::IMapContainer> {
 public:
  explicit MapContainer(std::shared_ptr<const Config> c) : Object(std::move(c), L"container") {}
  HRESULT STDMETHODCALLTYPE Reserved1() override { return Unexpected(1); }
  HRESULT STDMETHODCALLTYPE GetMap(grym::IMap** out) override {
    return HandOut(out, L"container.2", L"map", [&] { return new Map(shared()); });
  }
};

class PointFactory final : public Object<grym::IPointFactory> {
 public:
  explicit PointFactory(std::shared_ptr<const Config> c) : Object(std::move(c), L"factory") {}
  HRESULT STDMETHODCALLTYPE Reserved1() override { return Unexpected(1); }
  HRESULT STDMETHODCALLTYPE Reserved2() override { return Unexpected(2); }
  HRESULT STDMETHODCALLTYPE Reserved3() override { return Unexpected(3); }
  HRESULT STDMETHODCALLTYPE CreateGeoPoint(double longitude, double latitude,
                                           grym::IMapPoint** out) override {
    return HandOut(out, L"factory.4 " + Number(longitude) + L" " + Number(latitude), L"geopoint",
                   [&] { return new MapPoint(shared(), false, longitude, latitude); });
  }
};

class BaseView final : public Object<grym::IBaseView> {
 public:
  BaseView(std::shared_ptr<const Config> c) : Object(std::move(c), L"view") {}
  HRESULT STDMETHODCALLTYPE Reserved1() override { return Unexpected(1); }
  HRESULT STDMETHODCALLTYPE Activate(LONG value) override {
    Call(L"view.2 " + std::to_wstring(value));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved3() override { return Unexpected(3); }
  HRESULT STDMETHODCALLTYPE GetPointFactory(grym::IPointFactory** out) override {
    return HandOut(out, L"view.4", L"factory", [&] { return new PointFactory(shared()); });
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return Unexpected(5); }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return Unexpected(6); }
  HRESULT STDMETHODCALLTYPE GetMapContainer(grym::IMapContainer** out) override {
    return HandOut(out, L"view.7", L"container", [&] { return new MapContainer(shared()); });
  }
};

class BaseEntry final : public Object<grym::IBaseEntry> {
 public:
  BaseEntry(std::shared_ptr<const Config> c, std::wstring name, LONGLONG extra)
      : Object(std::move(c), L"entry"), name_(std::move(name)), extra_(extra) {}
  HRESULT STDMETHODCALLTYPE GetName(BSTR* out) override { return Text(1, name_, out); }
  HRESULT STDMETHODCALLTYPE GetExtra(LONGLONG* value) override {
    if (value) *value = extra_;
    Call(L"entry.2 ->" + std::to_wstring(extra_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDetail1(BSTR* out) override {
    return Text(3, L"detail1 " + name_, out);
  }
  HRESULT STDMETHODCALLTYPE GetDetail2(BSTR* out) override {
    return Text(4, L"detail2 " + name_, out);
  }
  std::wstring Describe() override { return L"\"" + name_ + L"\""; }

 private:
  HRESULT Text(int n, const std::wstring& text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    Call(L"entry." + std::to_wstring(n) + L" ->\"" + text + L"\"");
    return S_OK;
  }
  std::wstring name_;
  LONGLONG extra_;
};

class BaseEnumerator final : public Object<grym::IBaseEnumerator> {
 public:
  explicit BaseEnumerator(std::shared_ptr<const Config> c) : Object(std::move(c), L"enumerator") {}
  HRESULT STDMETHODCALLTYPE Next(grym::IBaseEntry** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const unsigned fetch = fetch_++;
    const auto& bases = config().bases;
    if (config().Withholds(L"entry") && fetch == config().withholdAt) {
      Call(L"enumerator.1 ->none S_OK");
      return S_OK;
    }
    if (fetch >= bases.size()) {
      Call(L"enumerator.1 ->none S_FALSE");
      return S_FALSE;
    }
    *out = new BaseEntry(shared(), bases[fetch], 1000 + static_cast<LONGLONG>(fetch));
    const bool endStatus = config().falseAt && *config().falseAt == fetch;
    Call(L"enumerator.1 ->\"" + bases[fetch] + L"\"" + (endStatus ? L" S_FALSE" : L" S_OK"));
    return endStatus ? S_FALSE : S_OK;
  }

 private:
  unsigned fetch_ = 0;
};

class BaseList final : public Object<grym::IBaseList> {
 public:
  explicit BaseList(std::shared_ptr<const Config> c) : Object(std::move(c), L"list") {}
  HRESULT STDMETHODCALLTYPE GetEnumerator(grym::IBaseEnumerator** out) override {
    return HandOut(out, L"list.1", L"enumerator", [&] { return new BaseEnumerator(shared()); });
  }
  HRESULT STDMETHODCALLTYPE FindBase(BSTR name, grym::IBaseEntry** out) override {
    const auto& bases = config().bases;
    const std::wstring wanted = name ? std::wstring(name, SysStringLen(name)) : std::wstring();
    const auto it = std::find(bases.begin(), bases.end(), wanted);
    return HandOut(out, L"list.2 " + Quoted(name), L"lookup",
                   [&] { return new BaseEntry(shared(), *it, 1000 + (it - bases.begin())); }, it == bases.end());
  }
};

class Application final : public Object<grym::IShellApplication> {
 public:
  explicit Application(std::shared_ptr<const Config> c) : Object(std::move(c), L"app") {}
  HRESULT STDMETHODCALLTYPE Reserved1() override { return Unexpected(1); }
  HRESULT STDMETHODCALLTYPE Reserved2() override { return Unexpected(2); }
  HRESULT STDMETHODCALLTYPE GetBaseList(grym::IBaseList** out) override {
    return HandOut(out, L"app.3", L"baselist", [&] { return new BaseList(shared()); });
  }
  HRESULT STDMETHODCALLTYPE OpenBaseView(grym::IBaseEntry* base, LONG a, LONG b,
                                         grym::IBaseView** out) override {
    if (!out) return E_POINTER;
    const std::wstring args =
        L"app.4 base=" + standin::Describe(base) + L" " + std::to_wstring(a) + L" " + std::to_wstring(b);
    return HandOut(out, args, L"view", [&] { return new BaseView(shared()); }, !base);
  }
};

class ClassFactory final : public IClassFactory {
 public:
  explicit ClassFactory(ConfigLoader loader) : loader_(loader) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto config = loader_();
    Pause(*config);
    if (config->Withholds(L"application")) {
      Log(*config, L"create ->none");
      return E_FAIL;
    }
    auto* app = new (std::nothrow) Application(config);
    if (!app) return E_OUTOFMEMORY;
    const HRESULT hr = app->QueryInterface(iid, out);
    Log(*config, std::wstring(L"create ->") + (SUCCEEDED(hr) ? L"app" : L"none"));
    app->Release();
    return hr;
  }
  // Nothing to count: the in-process stand-in is never unloaded (see
  // DllCanUnloadNow) and the local server ends when no object is alive.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ConfigLoader loader_;
  std::atomic<long> refs_{1};
};

}  // namespace

long LiveObjects() { return g_live.load(); }

IClassFactory* NewClassFactory(ConfigLoader loader) { return new (std::nothrow) ClassFactory(loader); }

}  // namespace standin
