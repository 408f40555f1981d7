// Test doubles for the viewer presenter: a window that behaves like the real
// one where focus is concerned, a machine that records what it is asked to
// do, and a map shell that records the points it is asked to show.
#pragma once
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tarni/cities.h"
#include "tarni/viewer/presenter.h"

namespace tarni {
// The ten texts in a failure message.
inline void PrintTo(const EntryTexts& e, std::ostream* out) {
  *out << e.latitude.degrees << ' ' << e.latitude.minutes << ' ' << e.latitude.seconds << ' '
       << e.latitude.hundredths << ' ' << e.latitudeLetter << " / " << e.longitude.degrees << ' '
       << e.longitude.minutes << ' ' << e.longitude.seconds << ' ' << e.longitude.hundredths << ' '
       << e.longitudeLetter;
}
}  // namespace tarni

namespace tarni::viewer::testing {

class FakeView : public ViewerView {
 public:
  ViewerPresenter* presenter = nullptr;
  EntryTexts entry = EntryTexts::Initial();
  std::string cityName = "Не в ДубльГИС";
  std::string statusCaption;
  std::optional<StatusColour> statusColour;
  bool pageMode = false;
  std::optional<Field> focused = Field::LatitudeDegree;
  std::optional<Field> selectedAll;
  std::optional<Hemisphere> selectedHemisphere;
  std::vector<std::string> messages;
  int cityNameWrites = 0;
  int statusWrites = 0;
  // The wait of "Show in 2GIS" for the installed bases: its timeout while it
  // lasts, and how many waits ended.
  std::optional<unsigned> waitTimeout;
  int waitsEnded = 0;

  std::string FieldText(Field field) const override { return entry[field]; }
  void SetFieldText(Field field, const std::string& text) override { entry[field] = text; }
  // Like Windows: the field losing the focus gets its exit handling.
  void FocusField(Field field) override { MoveFocus(field); }
  void SelectAll(Field field) override { selectedAll = field; }
  void SelectHemisphereText(Hemisphere which) override { selectedHemisphere = which; }
  std::string HemisphereText(Hemisphere which) const override {
    return which == Hemisphere::Latitude ? entry.latitudeLetter : entry.longitudeLetter;
  }
  void SetHemisphereText(Hemisphere which, const std::string& text) override {
    (which == Hemisphere::Latitude ? entry.latitudeLetter : entry.longitudeLetter) = text;
  }
  void SetCityNameText(const std::string& text) override {
    cityName = text;
    ++cityNameWrites;
  }
  void SetStatusCaption(const std::string& text) override {
    statusCaption = text;
    ++statusWrites;
  }
  void SetStatusColour(StatusColour colour) override { statusColour = colour; }
  bool MapPageMode() const override { return pageMode; }
  // Like a modal message box: it takes the focus while it is up and gives it
  // back when it closes.
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
    const auto had = focused;
    MoveFocus(std::nullopt);
    focused = had;
  }

  // What was put on the clipboard; a clipboard that another program holds
  // takes nothing.
  std::vector<std::string> copied;
  bool clipboardFree = true;
  bool CopyToClipboard(const std::string& text) override {
    if (!clipboardFree) return false;
    copied.push_back(text);
    return true;
  }

  void BeginWait(unsigned timeoutMs) override { waitTimeout = timeoutMs; }
  void EndWait() override {
    waitTimeout.reset();
    ++waitsEnded;
  }

  // The user types into the focused field or another one.
  void Type(Field field, const std::string& text) { entry[field] = text; }

 private:
  void MoveFocus(std::optional<Field> to) {
    const auto from = focused;
    focused = to;
    if (from && from != to && presenter) presenter->FieldExit(*from);
  }
};

class FakePlatform : public ViewerPlatform {
 public:
  std::string exeFolder = "C:\\Program Files\\ДубльГИС\\Plugins\\Tarni Ostrel\\";
  std::string tempFolder = "C:\\users\\Пользователь\\Temp\\";
  std::map<std::string, std::string> files;  // path -> bytes written
  std::set<std::string> rewrittenInPlace;    // paths written by RewriteFile
  std::set<std::string> lockedFiles;
  std::map<std::pair<std::string, std::string>, std::string> registry;
  std::vector<std::string> started;  // every command line tried
  std::set<std::string> startable;   // command lines that start
  std::vector<std::string> opened;
  bool openSucceeds = true;
  std::string decimalSeparator = ",";

  std::string ExeFolder() const override { return exeFolder; }
  std::string TempFolder() const override { return tempFolder; }
  bool WriteWholeFile(const std::string& path, std::string_view bytes) override {
    if (lockedFiles.count(path)) return false;
    files[path] = std::string(bytes);
    return true;
  }
  bool RewriteFile(const std::string& path, std::string_view bytes) override {
    if (lockedFiles.count(path)) return false;
    rewrittenInPlace.insert(path);
    files[path] = std::string(bytes);
    return true;
  }
  std::string ReadUserRegistryText(const std::string& key, const std::string& value) const override {
    const auto it = registry.find({key, value});
    return it == registry.end() ? std::string() : it->second;
  }
  bool registryWritable = true;
  bool WriteUserRegistryText(const std::string& key, const std::string& value, const std::string& text) override {
    if (!registryWritable) return false;
    registry[{key, value}] = text;
    return true;
  }
  bool StartProcess(const std::string& commandLine) override {
    started.push_back(commandLine);
    return startable.count(commandLine) != 0;
  }
  bool ShellOpen(const std::string& target) override {
    opened.push_back(target);
    return openSucceeds;
  }
  std::string DecimalSeparator() const override { return decimalSeparator; }
};

class FakeShell : public MapShell {
 public:
  // False while the installed-base table is still being read.
  bool basesKnown = true;
  std::set<std::string> installed;
  struct Shown {
    std::string city;
    double longitude, latitude;
  };
  std::vector<Shown> shown;
  mutable std::vector<std::string> asked;

  bool BasesKnown() const override { return basesKnown; }
  bool IsBaseInstalled(const std::string& city) const override {
    asked.push_back(city);
    return installed.count(city) != 0;
  }
  void ShowPoint(const std::string& city, double longitude, double latitude) override {
    shown.push_back({city, longitude, latitude});
  }
};

// A presenter wired to the three fakes.
struct ViewerFixture {
  FakeView view;
  FakePlatform platform;
  FakeShell shell;
  ViewerPresenter presenter{view, platform, shell};
  ViewerFixture() { view.presenter = &presenter; }

  // Fills the ten fields at once, as if typed and left.
  void Enter(const std::string& latD, const std::string& latM, const std::string& latS,
             const std::string& latH, const std::string& latLetter, const std::string& lonD,
             const std::string& lonM, const std::string& lonS, const std::string& lonH,
             const std::string& lonLetter) {
    view.entry.latitude = {latD, latM, latS, latH};
    view.entry.longitude = {lonD, lonM, lonS, lonH};
    view.entry.latitudeLetter = latLetter;
    view.entry.longitudeLetter = lonLetter;
  }
  void EnterNovosibirsk() { Enter("55", "01", "30", "50", "С", "082", "55", "10", "00", "В"); }
};

}  // namespace tarni::viewer::testing
