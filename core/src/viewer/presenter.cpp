// The coordinate viewer's decisions: entry handling, city status and the
// three ways of showing the position.
#include "tarni/viewer/presenter.h"

#include <utility>

#include "tarni/cities.h"
#include "tarni/formats.h"
#include "tarni/position_text.h"

namespace tarni::viewer {

namespace {

// Where Google Earth may say it lives, in the order tried, with the
// separator put between the folder and the program's name.
struct GoogleEarthPlace {
  const char* key;
  const char* value;
  char separator;
};
constexpr GoogleEarthPlace kGoogleEarthPlaces[] = {
    {kAppPathKey, "AppPath", '/'},
    {kInstallLocationKey, "InstallLocation", '\\'},
};

// Sets a flag for the lifetime of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

std::string BaseMissingText(const std::string& city) {
  return "Эти координаты попадают в " + city + ", но база не установлена";
}

std::string GoogleEarthCommandLine(const std::string& folder, char separator,
                                   const std::string& documentPath) {
  // A double quote cannot be part of a Windows path; a value holding one
  // would otherwise add arguments of its own to the command line.
  if (folder.empty() || folder.find('"') != std::string::npos) return {};
  std::string line;
  line.reserve(folder.size() + documentPath.size() + 24);
  line.append(1, '"').append(folder);
  if (folder.back() != '/' && folder.back() != '\\') line.append(1, separator);
  line.append("googleearth.exe\" \"").append(documentPath).append(1, '"');
  return line;
}

ViewerPresenter::ViewerPresenter(ViewerView& view, ViewerPlatform& platform, MapShell& shell)
    : view_(view), platform_(platform), shell_(shell) {}

EntryTexts ViewerPresenter::ReadEntry() const {
  EntryTexts entry;
  for (Field field : kAllFields) entry[field] = view_.FieldText(field);
  entry.latitudeLetter = view_.HemisphereText(Hemisphere::Latitude);
  entry.longitudeLetter = view_.HemisphereText(Hemisphere::Longitude);
  return entry;
}

void ViewerPresenter::ShowMessage(const std::string& text) {
  // The message box takes the focus from the field being edited; that focus
  // change must not run the field's exit handling in the middle of ours.
  FlagScope scope(inMessage_);
  view_.ShowMessage(text);
}

bool ViewerPresenter::Normalise(Field field) {
  const std::string typed = view_.FieldText(field);
  const Normalised result = NormaliseField(field, typed);
  if (result.ok) {
    if (result.text != typed) view_.SetFieldText(field, result.text);
    return true;
  }
  FlagScope scope(inMessage_);
  view_.ShowMessage(kEnterNumberText);
  view_.SetFieldText(field, result.text);
  view_.FocusField(field);
  view_.SelectAll(field);
  return false;
}

bool ViewerPresenter::FieldExit(Field field) {
  if (inMessage_) return true;
  if (!Normalise(field)) return false;
  ShowCity();
  return true;
}

void ViewerPresenter::FieldEnter(Field field) {
  if (inMessage_) return;
  if (!Normalise(field)) return;
  view_.FocusField(RuleOf(field).nextOnEnter);
  ShowCity();
}

void ViewerPresenter::HemisphereClick(Hemisphere which) {
  const std::string text = view_.HemisphereText(which);
  view_.SetHemisphereText(
      which, which == Hemisphere::Latitude ? ToggleLatitudeLetter(text) : ToggleLongitudeLetter(text));
  ShowCity();
}

std::string ViewerPresenter::RefreshCityStatus() {
  const auto value = SignedCoordinate(ReadEntry());
  if (!value) {
    ShowMessage(kEnterNumberText);
    return {};
  }
  return CityStatus(*value);
}

void ViewerPresenter::ShowCity() { view_.SetCityNameText(RefreshCityStatus()); }

std::string ViewerPresenter::CityStatus(const CoordinateValue& value) {
  std::string city = GetCityName(value.position());
  ShowStatus(city);
  return city;
}

void ViewerPresenter::ShowStatus(const std::string& city) {
  pendingStatusCity_.reset();
  if (city == kNoCityText) {
    view_.SetStatusCaption({});
  } else if (!shell_.BasesKnown()) {
    // Neither answer is known yet: a neutral caption until the bases arrive.
    pendingStatusCity_ = city;
    view_.SetStatusColour(StatusColour::Neutral);
    view_.SetStatusCaption(kCheckingText);
  } else if (shell_.IsBaseInstalled(city)) {
    view_.SetStatusColour(StatusColour::Blue);
    view_.SetStatusCaption(kInstalledText);
  } else {
    view_.SetStatusColour(StatusColour::Red);
    view_.SetStatusCaption(kNotInstalledText);
  }
}

void ViewerPresenter::WriteEntry(const EntryTexts& entry) {
  for (Field field : kAllFields) view_.SetFieldText(field, entry[field]);
  view_.SetHemisphereText(Hemisphere::Latitude, entry.latitudeLetter);
  view_.SetHemisphereText(Hemisphere::Longitude, entry.longitudeLetter);
}

void ViewerPresenter::SelectText(EntryField where) {
  if (const Field* field = std::get_if<Field>(&where)) {
    view_.SelectAll(*field);
  } else {
    view_.SelectHemisphereText(std::get<Hemisphere>(where));
  }
}

void ViewerPresenter::FillPosition(const EntryTexts& position) {
  // What the user did last wins over a file still being read.
  awaitedRead_.reset();
  pasteStep_ = PasteStep{ReadEntry(), position};
  WriteEntry(position);
  ShowCity();
}

bool ViewerPresenter::PasteText(EntryField where, const std::string& text) {
  if (inMessage_) return false;
  const auto position = FindPosition(text);
  if (!position) return false;
  FillPosition(*position);
  SelectText(where);
  return true;
}

bool ViewerPresenter::CanUndo() const { return pasteStep_ && ReadEntry() == pasteStep_->pasted; }

bool ViewerPresenter::Undo(EntryField where) {
  if (inMessage_ || !CanUndo()) return false;
  const EntryTexts before = std::move(pasteStep_->before);
  pasteStep_.reset();
  WriteEntry(before);
  if (const auto value = SignedCoordinate(before)) {
    view_.SetCityNameText(CityStatus(*value));
  } else {
    // A field held a text that was not yet a number when the paste came:
    // it is back, and takes the usual error path when the field is left.
    // No box now, and no city for it.
    view_.SetCityNameText({});
    pendingStatusCity_.reset();
    view_.SetStatusCaption({});
  }
  SelectText(where);
  return true;
}

void ViewerPresenter::ShowIn2Gis() {
  if (Waiting()) return;
  const std::string folder = platform_.ExeFolder();
  const auto magnitudes = CoordinateMagnitudes(ReadEntry());
  if (!magnitudes) {
    ShowMessage(kEnterNumberText);
    return;
  }
  const auto bytes = HandoffFileContent(magnitudes->position());
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A folder the system cannot name is a failure: a bare file name would
  // land in whatever folder is current.
  if (folder.empty() || !platform_.RewriteFile(folder + kHandoffFileName, content))
    ShowMessage(kHandoffBusyText);

  const std::string city = GetCityName(magnitudes->position());
  if (city == kNoCityText) {
    ShowMessage(kOutsideCitiesText);
    return;
  }
  const ShowRequest request{city, magnitudes->longitude, magnitudes->latitude};
  if (!shell_.BasesKnown()) {
    waitingShow_ = request;
    view_.BeginWait(kBasesWaitMs);
    return;
  }
  FinishShowIn2Gis(request);
}

void ViewerPresenter::FinishShowIn2Gis(const ShowRequest& request) {
  // Without the installed bases (the wait ran out) no base counts as
  // installed.
  if (!shell_.BasesKnown() || !shell_.IsBaseInstalled(request.city)) {
    ShowMessage(BaseMissingText(request.city));
    return;
  }
  view_.SetCityNameText(request.city);
  shell_.ShowPoint(request.city, request.longitude, request.latitude);
}

void ViewerPresenter::BasesArrived() {
  if (pendingStatusCity_) ShowStatus(std::string(*pendingStatusCity_));
  ResumeWaitingShow();
}

void ViewerPresenter::BasesWaitOver() { ResumeWaitingShow(); }

void ViewerPresenter::ResumeWaitingShow() {
  if (!waitingShow_) return;
  const ShowRequest request = std::move(*waitingShow_);
  waitingShow_.reset();
  view_.EndWait();
  FinishShowIn2Gis(request);
}

std::optional<ViewerPresenter::LonLatTexts> ViewerPresenter::SignedCoordinateTexts() {
  const auto value = SignedCoordinate(ReadEntry());
  if (!value) {
    ShowMessage(kEnterNumberText);
    return std::nullopt;
  }
  const std::string separator = platform_.DecimalSeparator();
  return LonLatTexts{FormatCoordinate(value->longitude, separator), FormatCoordinate(value->latitude, separator)};
}

void ViewerPresenter::ShowInGoogleEarth() {
  const std::string folder = platform_.TempFolder();
  const auto texts = SignedCoordinateTexts();
  if (!texts) return;
  const std::string path = folder + kKmlFileName;
  if (folder.empty() || !platform_.WriteWholeFile(path, KmlDocument(texts->position()))) {
    ShowMessage(kKmlBusyText);
    return;
  }

  for (const GoogleEarthPlace& place : kGoogleEarthPlaces) {
    const std::string commandLine =
        GoogleEarthCommandLine(platform_.ReadUserRegistryText(place.key, place.value), place.separator, path);
    if (!commandLine.empty() && platform_.StartProcess(commandLine)) return;
  }

  if (!platform_.ShellOpen(path)) ShowMessage(kNoGoogleEarthText);
}

void ViewerPresenter::ShowInGoogleMaps() {
  const auto texts = SignedCoordinateTexts();
  if (!texts) return;
  const std::string_view service = MapServiceAddress();
  std::string target;
  if (!view_.MapPageMode()) {
    target = MapAddress(service, texts->position());
  } else {
    const std::string folder = platform_.TempFolder();
    target = folder + kPageFileName;
    if (folder.empty() || !platform_.WriteWholeFile(target, MapPage(service, texts->position()))) {
      ShowMessage(kPageBusyText);
      return;
    }
  }
  if (!platform_.ShellOpen(target)) ShowMessage(kNoBrowserText);
}

}  // namespace tarni::viewer
