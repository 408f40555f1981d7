// The coordinate viewer's decisions, independent of the window toolkit:
// what happens when a field is left or Enter is pressed in it, when a
// hemisphere letter is clicked, and when one of the three show buttons is
// pressed. The window implements ViewerView, the Windows layer implements
// ViewerPlatform and MapShell; native tests use fakes of all three.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tarni/coordinates.h"
#include "tarni/map_services.h"
#include "tarni/viewer/arrival.h"
#include "tarni/viewer/copy_forms.h"

namespace tarni::viewer {

// The two hemisphere fields.
enum class Hemisphere { Latitude, Longitude };

// One of the ten entry fields: a numeric field or a hemisphere field.
using EntryField = std::variant<Field, Hemisphere>;

// Colour of the base status caption: blue for an installed base, red for a
// missing one, the system's grey text while the installed bases are not yet
// known.
enum class StatusColour { Blue, Red, Neutral };

// What the presenter needs of the main window. Texts are UTF-8.
class ViewerView {
 public:
  virtual ~ViewerView() = default;
  virtual std::string FieldText(Field field) const = 0;
  virtual void SetFieldText(Field field, const std::string& text) = 0;
  // An ordinary focus change: leaving the focused numeric field runs its exit
  // handling (the window calls ViewerPresenter::FieldExit).
  virtual void FocusField(Field field) = 0;
  virtual void SelectAll(Field field) = 0;
  virtual std::string HemisphereText(Hemisphere which) const = 0;
  virtual void SetHemisphereText(Hemisphere which, const std::string& text) = 0;
  virtual void SelectHemisphereText(Hemisphere which) = 0;
  virtual void SetCityNameText(const std::string& text) = 0;
  // The base status caption.
  virtual void SetStatusCaption(const std::string& text) = 0;
  virtual void SetStatusColour(StatusColour colour) = 0;
  // The map-page box is ticked: Google Maps through the generated page.
  virtual bool MapPageMode() const = 0;
  // A modal message box with an OK button; returns when the user closed it.
  virtual void ShowMessage(const std::string& text) = 0;
  // The show operation waits for the installed bases: the wait cursor, no
  // input taken, the window still painting. Unless EndWait comes first, the
  // window calls ViewerPresenter::BasesWaitOver after `timeoutMs`.
  virtual void BeginWait(unsigned timeoutMs) = 0;
  // The wait is over: input is taken again where it was before.
  virtual void EndWait() = 0;
  // Puts the text on the clipboard as Unicode text; false when it could not.
  virtual bool CopyToClipboard(const std::string& text) = 0;
};

// What the presenter needs of the machine. Paths are UTF-8.
class ViewerPlatform {
 public:
  virtual ~ViewerPlatform() = default;
  // Folder of the viewer's own executable, ending with a path separator;
  // empty when the system cannot name it.
  virtual std::string ExeFolder() const = 0;
  // The system's temporary-files folder, ending with a path separator; empty
  // when the system cannot name it.
  virtual std::string TempFolder() const = 0;
  // Creates or empties the file and writes the bytes; false when it could
  // not be created, written or closed (the file is closed either way).
  virtual bool WriteWholeFile(const std::string& path, std::string_view bytes) = 0;
  // Writes the bytes over the start of an existing file and cuts it to their
  // length, asking for the right to write its data and nothing more, so that
  // a file that other users may only read and write still takes it and a
  // reader never finds it empty; creates the file only when it is missing.
  // False when it could not be opened, created, written or closed.
  virtual bool RewriteFile(const std::string& path, std::string_view bytes) = 0;
  // A text value under HKEY_CURRENT_USER; empty when the key or value is
  // missing or cannot be read.
  virtual std::string ReadUserRegistryText(const std::string& key, const std::string& value) const = 0;
  // Writes a text value under HKEY_CURRENT_USER, making the key when it is
  // missing; false when it could not.
  virtual bool WriteUserRegistryText(const std::string& key, const std::string& value, const std::string& text) = 0;
  // Starts a process from a command line (no separate program name); false
  // when it did not start. The process is not waited for.
  virtual bool StartProcess(const std::string& commandLine) = 0;
  // The shell's "open" verb on a file or web address, shown normally; false
  // when the shell reported failure.
  virtual bool ShellOpen(const std::string& target) = 0;
  // The user's locale decimal separator.
  virtual std::string DecimalSeparator() const = 0;
};

// The map shell as the window's operations see it.
class MapShell {
 public:
  virtual ~MapShell() = default;
  // Whether the installed-base table has been read. It is read once, while
  // the window is already in use; until it is in, no base counts as
  // installed.
  virtual bool BasesKnown() const = 0;
  // Whether the installed-base table holds exactly this name.
  virtual bool IsBaseInstalled(const std::string& city) const = 0;
  // Opens the shell's view of the named base and brings its map to the point;
  // silent when the shell gives no view.
  virtual void ShowPoint(const std::string& city, double longitude, double latitude) = 0;
};

// Fixed texts of the viewer.
inline constexpr const char* kEnterNumberText = "Введите пожалуйста число";
inline constexpr const char* kInstalledText = "Установлен";
inline constexpr const char* kNotInstalledText = "Не установлен";
// The base status while the installed bases are still being read.
inline constexpr const char* kCheckingText = "Проверка…";
inline constexpr const char* kHandoffBusyText = "Файл Tarni.bin используется";
inline constexpr const char* kKmlBusyText = "Файл Tarni.kml используется";
inline constexpr const char* kPageBusyText = "Файл Tarni.html используется";
inline constexpr const char* kOutsideCitiesText = "Эти координаты не попадают ни в один из городов базы";
inline constexpr const char* kNoGoogleEarthText = "У вас не установлена программа GoogleEarth";
inline constexpr const char* kNoBrowserText = "Не удалось открыть карту в браузере";
inline constexpr const char* kHandoffFileName = "Tarni.bin";
inline constexpr const char* kKmlFileName = "Tarni.kml";
inline constexpr const char* kPageFileName = "Tarni.html";
inline constexpr const char* kAppPathKey = "Software\\Google\\Google Earth Plus\\autoupdate\\";
inline constexpr const char* kInstallLocationKey = "Software\\Google\\Google Earth Plus\\";
// Where the viewer keeps the user's choice of map service.
inline constexpr const char* kSettingsKey = "Software\\TarniGPS\\Lokamir";
inline constexpr const char* kMapServiceValue = "MapService";
inline constexpr const char* kCopyFailedText = "Не удалось скопировать координаты";
// How long "Show in 2GIS" waits for the installed bases before it goes on as
// if none were installed: far beyond a slow shell's start and listing, short
// enough for a user to wait through when the shell does not answer at all.
inline constexpr unsigned kBasesWaitMs = 20000;

// "Эти координаты попадают в <city>, но база не установлена".
std::string BaseMissingText(const std::string& city);

// The Google Earth command line: the quoted executable (folder, a separator
// when the folder ends with neither "/" nor "\", "googleearth.exe") and the
// quoted document path. Empty when the folder is empty.
std::string GoogleEarthCommandLine(const std::string& folder, char separator,
                                   const std::string& documentPath);

class ViewerPresenter {
 public:
  ViewerPresenter(ViewerView& view, ViewerPlatform& platform, MapShell& shell);

  // Focus left a numeric field. False when the text was not a number: the
  // message was shown and the focus put back into the field.
  bool FieldExit(Field field);
  // Enter pressed in a numeric field (any shift state).
  void FieldEnter(Field field);
  // Click on a hemisphere field, after the focus has moved to it.
  void HemisphereClick(Hemisphere which);
  // Recomputes the city from the fields and sets the base status; returns the
  // text for the city name field (empty when the fields do not form a coordinate).
  std::string RefreshCityStatus();

  // A paste (Ctrl+V, Shift+Insert, the context menu) in one of the ten
  // fields, with the clipboard's text. When the text holds a whole position,
  // the ten fields show it, the city is refreshed once and the pasted-in
  // field's text is selected: true. Otherwise nothing changes and the window
  // pastes as usual: false.
  bool PasteText(EntryField where, const std::string& text);
  // Whether an undo now is the presenter's: the ten fields still show what
  // the last whole-position paste put there.
  bool CanUndo() const;
  // An undo (Ctrl+Z, the context menu) in one of the ten fields. Right after
  // a whole-position paste it puts the ten fields back as they were,
  // refreshes the city and selects the field's text: true. Otherwise false,
  // and the window undoes as usual.
  bool Undo(EntryField where);

  // A text from outside the fields: the command line, a second start's
  // hand-over, a dropped text (the texts are tried in order). With a
  // position, the ten fields show it as after a paste (its one undo step
  // too) and the city and status follow: true. Without one nothing changes
  // and the status line says so in the neutral colour, never a box: false.
  // False and nothing at all while Busy.
  bool OpenText(const std::vector<std::string>& texts);
  // Files dropped on the window (or the one a start was given): one file's
  // text is read as OpenText reads a text; several files, a file that
  // cannot be read or that is no text change nothing and say so in the
  // status line.
  bool OpenFiles(const DroppedFiles& files, AnsiDecoder ansi);
  // A file given at the start (`atStart`) or dropped (with `count - 1`
  // others), before it is read: several files, or a path that names no disk
  // file by its form (IsDiskFilePath), change nothing, say so in the status
  // line and read nothing. Otherwise the file is read off the window's
  // thread, and this is the number of that read: its content goes to
  // FileArrived, or, when it takes longer than kFileReadLimitMs, the window
  // calls FileReadTimedOut. Nothing while Busy. Whatever arrives next (a
  // text, another file, a paste) replaces a read still awaited.
  std::optional<unsigned> OpenFile(std::size_t count, const std::string& path, bool atStart);
  // The content of a read: read as OpenFiles reads one file, except that a
  // start's path that names no file is the text it is. A read no longer
  // awaited (its time ran out, or something arrived since) changes nothing:
  // false.
  bool FileArrived(unsigned read, const FileContent& content, AnsiDecoder ansi);
  // The read took too long: the status line says that the file cannot be
  // read, and its content is not awaited any more.
  void FileReadTimedOut(unsigned read);
  // A file is being read.
  bool ReadingFile() const { return awaitedRead_.has_value(); }

  // The three show buttons: the position in the map shell, in Google Earth,
  // in Google Maps. While the installed bases are not yet known, "Show in
  // 2GIS" does everything up to the base check, then waits for them
  // (ViewerView::BeginWait) and carries on when they arrive or the wait is
  // over.
  void ShowIn2Gis();
  void ShowInGoogleEarth();
  void ShowInGoogleMaps();

  // The position copied in a form (Ctrl+Shift+C, the fields' menu): a
  // number field being edited is normalised first, as if it were left.
  void CopyPosition(CopyForm form, std::optional<Field> editing = std::nullopt);
  // A service chosen from the map menu: remembered for the user, then the
  // browser opens the position in it with a marker.
  void ShowInMapService(MapService service);
  // The service chosen last; Google Maps when none or a foreign one is
  // stored.
  MapService PreferredMapService() const;
  // A character typed in an entry field: a hemisphere letter (С Ю В З or
  // N S E W, either case) of the field's row sets that row's letter, a
  // number field being normalised first as on Enter. True when it was one.
  bool TypeHemisphereLetter(EntryField where, std::string_view character);

  // The installed bases have arrived (MapShell::BasesKnown now answers
  // true): a status shown as pending gets its real state, and a waiting
  // "Show in 2GIS" carries on.
  void BasesArrived();
  // The wait of "Show in 2GIS" ran out: it carries on as if no base were
  // installed. Nothing when no show is waiting.
  void BasesWaitOver();
  // "Show in 2GIS" is waiting for the installed bases.
  bool Waiting() const { return waitingShow_.has_value(); }

  // One of our message boxes is up, the error path is putting the focus
  // back, or "Show in 2GIS" is waiting: focus changes now are not the user
  // leaving a field, and no other operation starts.
  bool Busy() const { return inMessage_ || Waiting(); }

 private:
  EntryTexts ReadEntry() const;
  // LON and LAT texts of the signed coordinate value, or nothing after
  // telling the user that a field is not a number.
  struct LonLatTexts {
    std::string lon, lat;
    PositionTexts position() const { return {Latitude<std::string_view>{lat}, Longitude<std::string_view>{lon}}; }
  };
  std::optional<LonLatTexts> SignedCoordinateTexts();
  void ShowMessage(const std::string& text);
  // Normalises a field; on failure runs the error path and returns false.
  bool Normalise(Field field);
  void WriteEntry(const EntryTexts& entry);
  // The ten fields show a found position, as after a paste: the undo step
  // kept, the city and status refreshed.
  void FillPosition(const EntryTexts& position);
  // A note in the status line, neutral: what arrived changed nothing.
  void ShowNote(const char* note);
  void SelectText(EntryField where);
  // The city of the value, with the base status set.
  std::string CityStatus(const CoordinateValue& value);
  // The base status for a city (or for no city), pending while the
  // installed bases are not known.
  void ShowStatus(const std::string& city);
  // What "Show in 2GIS" does once the installed bases are known (or the wait
  // for them is over): the base check, the city name, the map.
  struct ShowRequest {
    std::string city;
    double longitude, latitude;
  };
  void FinishShowIn2Gis(const ShowRequest& request);
  // Ends the wait of a waiting "Show in 2GIS" and finishes it.
  void ResumeWaitingShow();
  // The city name field and the base status refreshed from the fields.
  void ShowCity();

  ViewerView& view_;
  ViewerPlatform& platform_;
  MapShell& shell_;
  // True while one of our message boxes is up (and while the error path puts
  // the focus back): the focus moves that this causes must not run a field's
  // exit handling again.
  bool inMessage_ = false;
  // The one undo step of a whole-position paste: the fields before it and
  // what it wrote.
  struct PasteStep {
    EntryTexts before, pasted;
  };
  std::optional<PasteStep> pasteStep_;
  // The city whose base status shows as pending until the installed bases
  // arrive.
  std::optional<std::string> pendingStatusCity_;
  // "Show in 2GIS" waiting for the installed bases.
  std::optional<ShowRequest> waitingShow_;
  // The read of a given file that is awaited, and the number of the last.
  struct FileRead {
    unsigned number;
    std::string path;
    bool atStart;
  };
  std::optional<FileRead> awaitedRead_;
  unsigned lastRead_ = 0;
};

}  // namespace tarni::viewer
