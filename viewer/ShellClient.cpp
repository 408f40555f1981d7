// Calls into the map shell, in the order and with the arguments its
// automation contract fixes. Returned statuses are not reported: each step is
// judged by whether the expected object came back.
#include "ShellClient.h"

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::viewer {

using tarni::win::UniqueBstr;

namespace {

// In-process or local server.
constexpr DWORD kShellClassContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
static_assert(kShellClassContext == 5);

}  // namespace

ComPtr<grym::IShellApplication> ConnectShell() {
  // The calling thread (the window's, or the one that reads the installed
  // bases) is already in its single-threaded apartment; this request is then
  // answered with S_FALSE and only raises a count that we give back at once.
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (init == S_FALSE) CoUninitialize();
  ComPtr<grym::IShellApplication> app;
  CoCreateInstance(grym::CLSID_ShellApplication, nullptr, kShellClassContext, grym::IID_IShellApplication,
                   reinterpret_cast<void**>(app.ReleaseAndGetAddressOf()));
  return app;
}

void LoadInstalledBases(InstalledBaseTable& table, const std::atomic<bool>* stop) {
  const auto stopped = [stop] { return stop && stop->load(); };
  for (BaseCityRec& entry : table) entry = BaseCityRec{};
  if (stopped()) return;
  ComPtr<grym::IShellApplication> app = ConnectShell();
  if (!app || stopped()) return;
  ComPtr<grym::IBaseList> list;
  app->GetBaseList(list.ReleaseAndGetAddressOf());
  if (!list || stopped()) return;
  ComPtr<grym::IBaseEnumerator> enumerator;
  list->GetEnumerator(enumerator.ReleaseAndGetAddressOf());
  if (!enumerator || stopped()) return;

  ComPtr<grym::IBaseEntry> base;
  enumerator->Next(base.ReleaseAndGetAddressOf());
  for (std::size_t k = 0; base && !stopped(); ++k) {
    BaseCityRec& entry = table[k];
    entry.Index = static_cast<std::uint8_t>(k);
    UniqueBstr name, detail1, detail2;
    LONGLONG extra = 0;
    base->GetName(name.put());
    base->GetExtra(&extra);
    base->GetDetail1(detail1.put());
    base->GetDetail2(detail2.put());
    entry.Name = name.view();
    entry.Extra = extra;
    entry.Detail1 = detail1.view();
    entry.Detail2 = detail2.view();
    base.Reset();
    // The table is full: the shell's further bases are not fetched.
    if (k + 1 == table.size()) break;
    if (enumerator->Next(base.ReleaseAndGetAddressOf()) == S_FALSE) {
      base.Reset();  // an object handed back with "no more" is not stored
      break;
    }
  }
}

bool IsBaseInstalled(const InstalledBaseTable& table, const std::wstring& name) {
  if (name.empty()) return false;
  for (const BaseCityRec& entry : table)
    if (entry.Name == name) return true;
  return false;
}

ComPtr<grym::IBaseView> OpenBaseView(const std::wstring& name) {
  ComPtr<grym::IShellApplication> app = ConnectShell();
  if (!app) return {};
  ComPtr<grym::IBaseList> list;
  app->GetBaseList(list.ReleaseAndGetAddressOf());
  if (!list) return {};
  const UniqueBstr bstrName(name.c_str());
  ComPtr<grym::IBaseEntry> base;
  list->FindBase(bstrName.get(), base.ReleaseAndGetAddressOf());
  if (!base) return {};
  ComPtr<grym::IBaseView> view;
  app->OpenBaseView(base.Get(), -1, 0, view.ReleaseAndGetAddressOf());
  if (!view) return {};
  view->Activate(1);
  return view;
}

ComPtr<grym::IMapPoint> GeoToMapPoint(grym::IPointFactory* factory, grym::IMap* map, double longitude,
                                      double latitude, MapPosition* position) {
  ComPtr<grym::IMapPoint> geoPoint;
  factory->CreateGeoPoint(longitude, latitude, geoPoint.ReleaseAndGetAddressOf());
  if (!geoPoint) return {};
  ComPtr<IUnknown> source;
  map->GetConverterSource(source.ReleaseAndGetAddressOf());
  if (!source) return {};
  ComPtr<grym::ICoordinateConverter> converter;
  source->QueryInterface(grym::IID_ICoordinateConverter,
                         reinterpret_cast<void**>(converter.ReleaseAndGetAddressOf()));
  if (!converter) throw InterfaceNotSupported();
  ComPtr<grym::IMapPoint> mapPoint;
  converter->GeoToMap(geoPoint.Get(), mapPoint.ReleaseAndGetAddressOf());
  if (!mapPoint) return {};
  MapPosition result;
  mapPoint->GetFirst(&result.first);
  mapPoint->GetSecond(&result.second);
  if (position) *position = result;
  return mapPoint;
}

void ShowPointOnMap(grym::IBaseView* view, double longitude, double latitude) {
  ComPtr<grym::IPointFactory> factory;
  view->GetPointFactory(factory.ReleaseAndGetAddressOf());
  if (!factory) return;
  ComPtr<grym::IMapContainer> container;
  view->GetMapContainer(container.ReleaseAndGetAddressOf());
  if (!container) return;
  ComPtr<grym::IMap> map;
  container->GetMap(map.ReleaseAndGetAddressOf());
  if (!map) return;
  ComPtr<grym::IMapPoint> mapPoint = GeoToMapPoint(factory.Get(), map.Get(), longitude, latitude, nullptr);
  if (!mapPoint) return;
  map->MoveTo(mapPoint.Get(), 2000, -1, 0);
  map->Refresh(-1);
}

bool ShellClient::IsBaseInstalled(const std::string& city) const {
  return table_ && tarni::viewer::IsBaseInstalled(*table_, tarni::win::Widen(city));
}

void ShellClient::ShowPoint(const std::string& city, double longitude, double latitude) {
  ComPtr<grym::IBaseView> view = OpenBaseView(tarni::win::Widen(city));
  if (!view) return;
  ShowPointOnMap(view.Get(), longitude, latitude);
}

}  // namespace tarni::viewer
