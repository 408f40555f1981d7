// A day's use of the viewer in one run: pastes of varied texts, undo, field
// exits, letter clicks, "  ДубльГис  " against the stand-in map shell,
// Google Earth and Google Maps (address and page) against the recorders,
// drops of texts and files, and second starts handing their position over.
// Every `every` operations it samples the viewer's kernel handles, GDI and
// USER objects, threads and private memory; after the warm-up none of them
// may grow. It prints each resource's samples, its growth after the warm-up
// and its slope per 1,000 operations (least squares) against zero.
//
// Options:
//   --viewer EXE --recorder EXE --scratch FOLDER   (required)
//   --operations N (10000) --every M (500) --warmup W (1000)
//   --mapshell DLL --shell-server EXE: registers the stand-in map shell in
//       process with the bases Новосибирск and Казань (the tests' prefix);
//       without them the shell registered in the prefix serves (the bench's
//       stand-in package)
//   --check 1: exit status 1 when a resource grew past its bound after the
//       warm-up (the CI's shorter run); the bounds are printed.
#include <windows.h>
// After windows.h.
#include <psapi.h>
#include <tlhelp32.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_common.h"
#include "build_path.h"
#include "control_ids.h"
#include "drag.h"
#include "mapshell_control.h"
#include "recorders_control.h"
#include "tarni/win/text.h"

namespace {

using namespace tarni::bench;
namespace ui = tarni::uidriver;
namespace shell = tarni::mapshell;
namespace rec = tarni::recorders;
using tarni::win::Narrow;

// The window's controls, by the viewer's own identifiers.
using namespace tarni::viewer;

// Texts owners paste, all holding a position in one of the two cities.
const wchar_t* const kPasted[] = {
    L"Тревога! Автомобиль: 55°01'30.5\" с.ш., 82°55'10\" в.д. Скорость 0 км/ч",
    L"https://yandex.ru/maps/?pt=82.919444%2C55.025138&z=16&l=map",
    L"$GPRMC,123519,A,5501.5083,N,08255.1667,E,000.0,360.0,230394,011.3,E*71",
    L"lat:55.79 long:49.12 speed:0.00 T:17/05/24 09:41 bat:F signal:F imei:359710045678901",
    L"https://maps.google.com/maps?q=55.790000%2C49.120000&z=17&hl=ru",
    L"Широта: 55.025138\r\nДолгота: 82.919444",
    L"N5547.4000 E04907.2000",
    L"geo:55.79,49.12?z=17",
    L"<trkpt lat=\"55.025138\" lon=\"82.919444\"><ele>150</ele></trkpt>",
    L"https://2gis.ru/kazan?m=49.12%2C55.79%2F17",
};
// Drops, a position and chatter in turn.
const wchar_t* const kDropped[] = {L"Машина: 55.030214, 82.920430", L"Привет! Буду в 18:30, дом 55"};
const wchar_t* const kHandedOver[] = {L"geo:55.030214,82.920430", L"geo:55.79,49.12"};

struct Sample {
  int operations;
  double handles, gdi, user, threads, privateKiB;
};

double CommittedPrivateKiB(HANDLE process) {
  std::uint64_t bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr; VirtualQueryEx(process, address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    if (region.RegionSize == 0) break;
  }
  return bytes / 1024.0;
}

int Threads(DWORD processId) {
  const tarni::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = snapshot && Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == processId) ++count;
  return count;
}

// The process's kernel handles: GetProcessHandleCount, or where that gives
// nothing (Wine answers 0 for another process) the system's handle table
// (SystemHandleInformation), counted for the process.
DWORD HandleCount(HANDLE process, DWORD processId) {
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles) && handles) return handles;
  using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
  static const auto query =
      reinterpret_cast<Query>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation"));
  if (!query) return 0;
  struct Entry {
    ULONG ownerPid;
    BYTE type, flags;
    USHORT value;
    PVOID object;
    ULONG access;
  };
  std::vector<BYTE> buffer(1 << 20);
  for (int attempt = 0; attempt < 6; ++attempt) {
    ULONG needed = 0;
    const LONG status = query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == 0) {
      const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
      const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
      DWORD mine = 0;
      for (ULONG i = 0; i < count; ++i)
        if (entries[i].ownerPid == processId) ++mine;
      return mine;
    }
    buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
  }
  return 0;
}

Sample Measure(const Process& viewer, int operations) {
  const DWORD handles = HandleCount(viewer.handle(), viewer.id());
  return {operations,
          static_cast<double>(handles),
          static_cast<double>(GetGuiResources(viewer.handle(), GR_GDIOBJECTS)),
          static_cast<double>(GetGuiResources(viewer.handle(), GR_USEROBJECTS)),
          static_cast<double>(Threads(viewer.id())),
          CommittedPrivateKiB(viewer.handle())};
}

// Least-squares slope of the values against the operations, per 1,000.
double SlopePerThousand(const std::vector<Sample>& samples, double Sample::*value) {
  if (samples.size() < 2) return 0;
  double mx = 0, my = 0;
  for (const Sample& s : samples) mx += s.operations, my += s.*value;
  mx /= samples.size(), my /= samples.size();
  double sxy = 0, sxx = 0;
  for (const Sample& s : samples) sxy += (s.operations - mx) * (s.*value - my), sxx += (s.operations - mx) * (s.operations - mx);
  return sxx == 0 ? 0 : sxy / sxx * 1000;
}

// Growth after the warm-up: the mean of the last two samples against the
// mean of the first two.
double Growth(const std::vector<Sample>& samples, double Sample::*value) {
  const std::size_t n = samples.size();
  if (n < 4) return samples.empty() ? 0 : samples.back().*value - samples.front().*value;
  return (samples[n - 1].*value + samples[n - 2].*value) / 2 - (samples[0].*value + samples[1].*value) / 2;
}

class Day {
 public:
  Day(Process& viewer, HWND window, std::wstring scratch, std::wstring viewerExe, std::wstring earth,
      std::wstring browser)
      : viewer_(viewer), window_(window), scratch_(std::move(scratch)), exe_(std::move(viewerExe)),
        earth_(std::move(earth)), browser_(std::move(browser)) {
    file_ = scratch_ + L"track.gpx";
    HANDLE f = CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char gpx[] = "\xEF\xBB\xBF<gpx><trk><trkseg><trkpt lat=\"55.79\" lon=\"49.12\"/></trkseg></trk></gpx>";
    DWORD written = 0;
    WriteFile(f, gpx, sizeof gpx - 1, &written, nullptr);
    CloseHandle(f);
  }

  // Operation number n of the day.
  void Run(int n) {
    switch (n % 50) {
      case 0: case 5: case 20: case 30: case 40: case 45:
        return Paste(kPasted[(n / 5) % std::size(kPasted)], n % 3 == 0 ? IDC_eLongVect : IDC_eLatitudeDegree);
      case 1: case 21: case 41:
        return Message(Item(IDC_eLatitudeDegree), WM_UNDO);
      case 2: case 12: case 22: case 32: case 42:
        return FieldExit(n);
      case 3: case 13: case 33:
        return ui::Click(Item(IDC_eLatVect)) ? Settle() : Fail("letter click");
      case 4: case 14: case 34:
        return ui::Click(Item(IDC_eLongVect)) ? Settle() : Fail("letter click");
      case 10:
        Paste(kPasted[0], IDC_eLatitudeDegree);
        return Button(IDC_bbFind, nullptr);
      case 15:
        return Button(IDC_bbFindGoogle, &earth_);
      case 25:
        return Button(IDC_bbFindGoogleMap, &browser_);
      case 35: {
        ui::SetChecked(Item(IDC_cbLabelIs), true);
        Button(IDC_bbFindGoogleMap, &browser_);
        ui::SetChecked(Item(IDC_cbLabelIs), false);
        return;
      }
      case 18: case 38:
        return DropText(kDropped[(n / 50) % 2]);
      case 28:
        return DropFile();
      case 48:
        return HandOver(kHandedOver[(n / 50) % 2]);
      default:
        return Paste(kPasted[n % std::size(kPasted)], IDC_eLongitudeDegree);
    }
  }
  int boxes = 0;

 private:
  HWND Item(int id) const { return ui::Control(window_, id); }
  void Fail(const char* what) { Die(std::string("the day stopped at ") + what); }
  void Settle() {
    ui::Settle(window_, 5000);
    // A box the day brought up (a base the bench's shell does not list) is
    // closed as a user closes it.
    if (const ui::MessageBoxInfo box = ui::CurrentMessageBox(viewer_.id())) {
      ++boxes;
      ui::CloseMessageBox(box, 5000);
    }
  }
  void Message(HWND control, UINT message) {
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(control, message, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored)) Fail("a message");
    Settle();
  }
  void Paste(const wchar_t* text, int field) {
    if (!ui::SetClipboardText(text)) Fail("the clipboard");
    Message(Item(field), WM_PASTE);
  }
  void FieldExit(int n) {
    ui::SetText(Item(IDC_eLatitudeSecond), std::to_wstring(n % 60));
    if (!ui::Focus(Item(IDC_eLatitudeSecond)) || !ui::Focus(Item(IDC_eLatitudeMinute))) Fail("a field exit");
    Settle();
  }
  void Button(int id, const std::wstring* recorder) {
    if (recorder) rec::Forget(*recorder);
    ui::PushButton(Item(id));
    Settle();
    if (recorder && !rec::WaitRecorded(*recorder, 15000)) Fail("a recorder that never started");
  }
  void DropText(const wchar_t* text) {
    tarni::test::DataObject data;
    data.Add(CF_UNICODETEXT, tarni::test::Text(text));
    tarni::test::DragOnto(Item(IDC_eCityName), data, 4);
    Settle();
  }
  void DropFile() {
    tarni::test::DataObject data;
    data.Add(CF_HDROP, tarni::test::FileList({file_}));
    tarni::test::DragOnto(Item(IDC_eCityName), data, 4);
    Settle();
  }
  void HandOver(const wchar_t* link) {
    LaunchOptions options;
    options.arguments = link;
    Process second = Launch(exe_, options);
    if (!second || !second.WaitForExit(20000)) Fail("a second start that did not hand over");
    Settle();
  }

  Process& viewer_;
  HWND window_;
  std::wstring scratch_, exe_, earth_, browser_, file_;
};

void PrintResource(const char* name, const std::vector<Sample>& all, const std::vector<Sample>& after,
                   double Sample::*value, const char* unit, double bound, bool answered, bool& grew) {
  std::printf("%-22s", name);
  for (const Sample& s : all) std::printf(" %.0f", s.*value);
  if (!answered) {
    std::printf("\n  %s: Wine does not answer (0 throughout)\n", name);
    return;
  }
  const double growth = Growth(after, value), slope = SlopePerThousand(after, value);
  const bool over = growth > bound;
  grew = grew || over;
  std::printf("\n  after warm-up: growth %+.1f %s (bound %.0f: %s), slope %+.2f %s per 1,000 operations (zero: no "
              "growth)\n",
              growth, unit, bound, over ? "GREW" : "held", slope, unit);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const int operations = options.Number(L"operations", 10000), every = options.Number(L"every", 500),
            warmup = options.Number(L"warmup", 1000);
  const bool check = options.Number(L"check", 0) != 0;
  // Build paths as CTest gives them (/work/...) or Windows paths.
  const auto path = [&](const wchar_t* name) {
    const std::wstring text = options.Text(name, L"");
    return text.empty() ? text : ui::WindowsPath(Narrow(text));
  };
  std::wstring scratch = path(L"scratch");
  if (scratch.empty()) Die("missing option --scratch");
  if (scratch.back() != L'\\') scratch += L'\\';
  SHCreateDirectoryExW(nullptr, scratch.c_str(), nullptr);
  const std::wstring mapshell = path(L"mapshell"), server = path(L"shell-server"), recorder = path(L"recorder");

  // The stand-ins: the map shell (in process, for the tests' prefix), Google
  // Earth where the viewer looks for it, and the browser for links, pages
  // and the .kml type.
  if (!mapshell.empty()) {
    shell::Unregister();
    if (!shell::Register(mapshell, server)) Die("cannot register the stand-in map shell");
    shell::Settings settings;
    settings.bases = {L"Новосибирск", L"Казань"};
    settings.logPath = scratch + L"shell.log";
    if (!shell::WriteSettings(settings)) Die("cannot set up the stand-in map shell");
  }
  const std::wstring earthFolder = scratch + L"Google Earth\\";
  CreateDirectoryW(earthFolder.c_str(), nullptr);
  const std::wstring browserFolder = scratch + L"browser\\";
  CreateDirectoryW(browserFolder.c_str(), nullptr);
  const std::wstring earth = rec::Place(recorder, earthFolder, L"googleearth.exe");
  const std::wstring browser = rec::Place(recorder, browserFolder, L"browser-recorder.exe");
  if (earth.empty() || browser.empty()) Die("cannot place the recorders");
  if (!rec::SetGoogleEarth(earthFolder.substr(0, earthFolder.size() - 1), std::nullopt))
    Die("cannot point the viewer at the Google Earth recorder");
  rec::HandlerRegistration handlers;
  if (!handlers.Register(browser, {L"http", L"https", L".html", L".kml"})) Die("cannot register the browser");
  const std::wstring appFolder = scratch + L"app\\", temp = scratch + L"temp\\";
  CreateDirectoryW(appFolder.c_str(), nullptr);
  CreateDirectoryW(temp.c_str(), nullptr);
  const std::wstring exe = appFolder + L"Lokamir.exe";
  if (!CopyFileW(path(L"viewer").c_str(), exe.c_str(), FALSE)) Die("cannot copy the viewer");
  if (FAILED(OleInitialize(nullptr))) Die("OleInitialize");

  LaunchOptions launch;
  launch.environment = {{L"TMP", temp.substr(0, temp.size() - 1)}, {L"TEMP", temp.substr(0, temp.size() - 1)}};
  launch.workingFolder = scratch;
  Process viewer = Launch(exe, launch);
  if (!viewer) Die("cannot start the viewer");
  const HWND window = WaitForVisibleWindow(viewer, L"TfMain");
  if (!window) Die("no viewer window");
  Sleep(3000);  // the installed bases read

  std::printf("== A day's use: %d operations, samples every %d, warm-up %d\n", operations, every, warmup);
  Day day(viewer, window, scratch, exe, earth, browser);
  std::vector<Sample> samples{Measure(viewer, 0)};
  const double start = NowMs();
  for (int n = 1; n <= operations; ++n) {
    day.Run(n);
    if (!viewer.Running()) Die("the viewer ended at operation " + std::to_string(n));
    if (n % every == 0) samples.push_back(Measure(viewer, n));
  }
  const double seconds = (NowMs() - start) / 1000;
  std::vector<Sample> after;
  for (const Sample& s : samples)
    if (s.operations >= warmup) after.push_back(s);

  std::printf("operations done in %.0f s (%.1f ms each); message boxes closed on the way: %d\n", seconds,
              seconds * 1000 / operations, day.boxes);
  std::printf("samples at operations:");
  for (const Sample& s : samples) std::printf(" %d", s.operations);
  std::printf("\n");
  const auto answered = [&](double Sample::*value) {
    for (const Sample& s : samples)
      if (s.*value != 0) return true;
    return false;
  };
  bool grew = false;
  // Bounds of the growth after the warm-up: a few handles and objects of
  // whatever a call happened to hold at the sample, one thread (COM's or
  // the system's own that come and go), 1 MiB of heap.
  PrintResource("kernel handles", samples, after, &Sample::handles, "", 16, answered(&Sample::handles), grew);
  PrintResource("GDI objects", samples, after, &Sample::gdi, "", 16, answered(&Sample::gdi), grew);
  PrintResource("USER objects", samples, after, &Sample::user, "", 16, answered(&Sample::user), grew);
  PrintResource("threads", samples, after, &Sample::threads, "", 1, true, grew);
  PrintResource("private memory (KiB)", samples, after, &Sample::privateKiB, "KiB", 1024, true, grew);

  CloseAndWait(viewer, window);
  handlers.Restore();
  rec::ClearGoogleEarth();
  if (!mapshell.empty()) {
    shell::Unregister();
    shell::ClearSettings();
  }
  OleUninitialize();
  return check && grew ? 1 : 0;
}
