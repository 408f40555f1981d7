// Client of the map shell's automation interface: connecting, reading the
// installed bases once at start, opening a base's view and bringing its map
// to a point. Every shell object is owned by a ComPtr and every text by a
// UniqueBstr, so nothing is left behind when an operation stops early.
#pragma once
#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

#include "DefinitionUnit.h"
#include "GrymCore_TLB.h"
#include "tarni/viewer/presenter.h"

namespace tarni::viewer {

using Microsoft::WRL::ComPtr;

// The map object did not offer the coordinate converter.
class InterfaceNotSupported : public std::runtime_error {
 public:
  InterfaceNotSupported() : std::runtime_error("Interface not supported") {}
};

// A new shell application object, or nothing when the shell is not
// registered or does not start.
ComPtr<grym::IShellApplication> ConnectShell();

// Empties the table and fills one entry per base that the shell lists, at
// most kInstalledBaseCount. When `stop` is given and set, the load stops
// before its next call into the shell and releases what it holds, as it does
// when the shell gives no object.
void LoadInstalledBases(InstalledBaseTable& table, const std::atomic<bool>* stop = nullptr);

// Exact comparison (same code units, same length) with every entry's name.
bool IsBaseInstalled(const InstalledBaseTable& table, const std::wstring& name);

// The shell's view of the named base, activated; nothing when any step gives
// no object.
ComPtr<grym::IBaseView> OpenBaseView(const std::wstring& name);

// Brings the view's map to the point (scale argument 2000). Stops silently
// when the shell gives no object; throws InterfaceNotSupported when the map
// offers no coordinate converter.
void ShowPointOnMap(grym::IBaseView* view, double longitude, double latitude);

struct MapPosition {
  double first = 0, second = 0;
};
// The geographic point converted into a map point, and its map position.
// Nothing when an object does not come back.
ComPtr<grym::IMapPoint> GeoToMapPoint(grym::IPointFactory* factory, grym::IMap* map, double longitude, double latitude,
                                      MapPosition* position);

// The map shell as the window's operations use it: the installed-base table,
// read once per run off the window's thread (BaseTableLoad) and handed over
// here, and the show operation.
class ShellClient : public tarni::viewer::MapShell {
 public:
  // The table as read; kept for the rest of the run.
  void Accept(std::unique_ptr<const InstalledBaseTable> table) { table_ = std::move(table); }

  bool BasesKnown() const override { return table_ != nullptr; }
  bool IsBaseInstalled(const std::string& city) const override;
  void ShowPoint(const std::string& city, double longitude, double latitude) override;

 private:
  std::unique_ptr<const InstalledBaseTable> table_;
};

}  // namespace tarni::viewer
