// The position out of the viewer through its real window: copied with
// Ctrl+Shift+C and the fields' menu, opened in each map service through the
// browser recorder with the choice remembered across starts, the buttons'
// keys doing what their clicks do, the hemisphere letters from the keyboard,
// Escape, the keys in the tooltips, and the names the window gives
// assistive technology.
#include <oleacc.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>

#include "viewer_fixture.h"

namespace tarni::test {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\TarniGPS\\Lokamir";
constexpr wchar_t kChoiceValue[] = L"MapService";

// The addresses of 55° 01′ 30.50″ S, 82° 55′ 10.00″ W in each service, in
// the map menu's order.
std::vector<std::wstring> SouthWestAddresses() {
  const std::string google = TARNI_MAP_SERVICE_ADDRESS;
  return {
      std::wstring(google.begin(), google.end()) + L"/maps/search/?api=1&query=-55.025139%2C-82.919444",
      L"https://yandex.ru/maps/?pt=-82.919444,-55.025139&z=16&l=map",
      L"https://www.openstreetmap.org/?mlat=-55.025139&mlon=-82.919444#map=16/-55.025139/-82.919444",
      L"https://2gis.ru/geo/-82.919444,-55.025139?m=-82.919444,-55.025139/16",
  };
}
const wchar_t* const kSettings[] = {L"google", L"yandex", L"openstreetmap", L"2gis"};

Position SouthWest() {
  Position p = kNovosibirskPoint;
  p.south = p.west = true;
  return p;
}

class OutputTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ForgetChoice();
  }
  void TearDown() override {
    ViewerTest::TearDown();
    ForgetChoice();
  }

  static void ForgetChoice() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kChoiceValue); }
  static void StoreChoice(const std::wstring& text, DWORD type = REG_SZ) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kChoiceValue, type, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  static std::wstring StoredChoice() {
    wchar_t text[64] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kChoiceValue, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
      return L"(none)";
    return text;
  }

  // The browser recorder for web addresses.
  void UseBrowser() {
    browser_ = rec::Place(ui::WindowsPath(TARNI_RECORDER_EXE), Folder(L"browser"), L"browser-recorder.exe");
    ASSERT_FALSE(browser_.empty());
    ASSERT_TRUE(handlers_.Register(browser_, {L"http", L"https"}));
  }
  // The address the browser was opened at (its record forgotten), or
  // "(none)".
  std::wstring Opened(DWORD timeoutMs = 10000) {
    const auto recorded = rec::WaitRecorded(browser_, timeoutMs);
    rec::Forget(browser_);
    if (!recorded) return L"(none)";
    const std::wstring program = L"\"" + browser_ + L"\" \"";
    if (recorded->rfind(program, 0) != 0 || recorded->back() != L'"') return *recorded;
    return recorded->substr(program.size(), recorded->size() - program.size() - 1);
  }

  // A popup menu of the viewer on the screen.
  HWND WaitForMenu(DWORD timeoutMs = 5000) {
    HWND menu = nullptr;
    ui::WaitUntil(
        [&] {
          for (HWND top : ui::TopLevelWindows(viewer_.id()))
            if (ui::ClassName(top) == L"#32768") menu = top;
          return menu != nullptr;
        },
        timeoutMs);
    return menu;
  }
  // Walks an open menu with the keys.
  void Keys(std::initializer_list<WORD> keys) {
    ASSERT_TRUE(WaitForMenu()) << "no menu";
    for (WORD key : keys) ui::PressKey(key);
    ui::Settle(window_);
  }

  // What the viewer puts on the clipboard after `marker` was there.
  std::wstring Copied(const std::wstring& marker) {
    std::optional<std::wstring> text;
    ui::WaitUntil([&] { return (text = ui::ClipboardText()) && *text != marker; }, 5000);
    return text.value_or(L"(nothing)");
  }

  std::wstring browser_;
};

// ---- Copy ----

using PositionCopyTest = OutputTest;

TEST_F(PositionCopyTest, CtrlShiftCAndTheFieldsMenuPutTheFormsOnTheClipboard) {
  StoreChoice(L"yandex");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthWest(), kNoCity));

  // A minute typed and not yet left counts as it will be kept.
  ASSERT_TRUE(ui::TypeInto(Item(eLatitudeMinute), L"1"));
  ASSERT_TRUE(ui::SetClipboardText(L"marker"));
  ui::PressKey('C', ui::kControl | ui::kShift);
  EXPECT_EQ(Copied(L"marker"), L"55°01'30.50\" S, 82°55'10.00\" W");
  EXPECT_EQ(TextOf(eLatitudeMinute), L"01");
  EXPECT_EQ(ui::FocusedControl(window_), Item(eLatitudeMinute));

  // The fields' menu from the keyboard: its last item, "Копировать
  // координаты", and in it the second form and the map link.
  const std::pair<int, const wchar_t*> forms[] = {
      {1, L"55°01'30.50\" Ю, 82°55'10.00\" З"},
      {4, L"https://yandex.ru/maps/?pt=-82.919444,-55.025139&z=16&l=map"},
  };
  for (const auto& [downs, text] : forms) {
    ASSERT_TRUE(ui::SetClipboardText(L"marker"));
    ui::PressKey(VK_F10, ui::kShift);
    std::vector<WORD> keys = {VK_UP, VK_RIGHT};
    keys.insert(keys.end(), static_cast<std::size_t>(downs), VK_DOWN);
    ASSERT_TRUE(WaitForMenu()) << "Shift+F10 opened no menu";
    for (WORD key : keys) ui::PressKey(key);
    ui::PressKey(VK_RETURN);
    EXPECT_EQ(Copied(L"marker"), text);
  }
  ExpectNoMessage(200);
}

// ---- Other maps ----

using OtherMapsTest = OutputTest;

TEST_F(OtherMapsTest, EachServiceOpensTheBrowserAtItsAddressAndIsRemembered) {
  ASSERT_NO_FATAL_FAILURE(UseBrowser());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthWest(), kNoCity));
  const auto addresses = SouthWestAddresses();
  for (std::size_t i = addresses.size(); i-- > 0;) {
    SCOPED_TRACE(Narrow(kSettings[i]));
    ASSERT_TRUE(ui::Click(Item(bbMapMenu)));
    std::vector<WORD> keys(i + 1, VK_DOWN);
    keys.push_back(VK_RETURN);
    ASSERT_TRUE(WaitForMenu()) << "the button opened no menu";
    for (WORD key : keys) ui::PressKey(key);
    EXPECT_EQ(Opened(), addresses[i]);
    EXPECT_EQ(StoredChoice(), kSettings[i]);
  }
  // The right click on "GoogleMaps" opens the same menu; the button's own
  // click still opens Google Maps' address of before.
  ASSERT_TRUE(ui::RightClick(Item(bbFindGoogleMap)));
  ASSERT_NO_FATAL_FAILURE(Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}));
  EXPECT_EQ(Opened(), addresses[2]);
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  const std::string service = TARNI_MAP_SERVICE_ADDRESS;
  EXPECT_EQ(Opened(), std::wstring(service.begin(), service.end()) +
                          L"/maps?&t=m&hl=ru&ll=-55.0251388888889,-82.9194444444445&z=14");
  ExpectNoMessage(200);
}

// The choice lives in the user's registry: a new start copies the map link
// of the service chosen before, and a foreign value means Google Maps.
TEST_F(OtherMapsTest, TheChoiceOutlivesARestartAndAForeignValueIsGoogle) {
  ASSERT_NO_FATAL_FAILURE(UseBrowser());
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthWest(), kNoCity));
  ASSERT_TRUE(ui::RightClick(Item(bbFindGoogleMap)));
  ASSERT_NO_FATAL_FAILURE(Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}));
  EXPECT_EQ(Opened(), SouthWestAddresses()[3]);

  const auto copiedLinkAfterRestart = [&] {
    viewer_.Kill();
    StartWindow();
    EnterPosition(SouthWest(), kNoCity);
    ui::SetClipboardText(L"marker");
    ui::Focus(Item(eLatitudeDegree));
    ui::PressKey(VK_F10, ui::kShift);
    Keys({VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    return Copied(L"marker");
  };
  EXPECT_EQ(copiedLinkAfterRestart(), SouthWestAddresses()[3]);
  for (const auto& [value, type] : {std::pair<std::wstring, DWORD>{L"bing", REG_SZ}, {L"2gis", REG_MULTI_SZ}}) {
    SCOPED_TRACE(Narrow(value));
    ASSERT_NO_FATAL_FAILURE(StoreChoice(value, type));
    EXPECT_EQ(copiedLinkAfterRestart(), SouthWestAddresses()[0]);
  }
  ExpectNoMessage(200);
}

// ---- Keys ----

using ButtonKeyTest = OutputTest;

// Each button's key, from a number field whose typed text is not yet left,
// makes the stand-ins record exactly what the button's click makes them
// record; the focus stays in the field.
TEST_F(ButtonKeyTest, EachKeyDoesWhatItsButtonsClickDoes) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(UseBrowser());
  const std::wstring earthFolder = Folder(L"earth");
  const std::wstring earth = rec::Place(ui::WindowsPath(TARNI_RECORDER_EXE), earthFolder, L"googleearth.exe");
  ASSERT_TRUE(rec::SetGoogleEarth(earthFolder, std::nullopt));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));

  // Google Earth: its command line and Tarni.kml.
  ASSERT_TRUE(ui::Click(Item(bbFindGoogle)));
  const auto earthByClick = rec::WaitRecorded(earth, 10000);
  const auto kmlByClick = ReadFileBytes(tempDir_ + L"Tarni.kml");
  rec::Forget(earth);
  DeleteFileW((tempDir_ + L"Tarni.kml").c_str());
  ASSERT_TRUE(ui::TypeInto(Item(eLatitudeMinute), L"1"));
  ui::PressKey('E', ui::kControl);
  EXPECT_EQ(rec::WaitRecorded(earth, 10000), earthByClick);
  EXPECT_EQ(ReadFileBytes(tempDir_ + L"Tarni.kml"), kmlByClick);
  EXPECT_EQ(TextOf(eLatitudeMinute), L"01");
  EXPECT_EQ(ui::FocusedControl(window_), Item(eLatitudeMinute));

  // Google Maps: the address.
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  const std::wstring mapsByClick = Opened();
  ASSERT_TRUE(ui::TypeInto(Item(eLongitudeSecond), L"10"));
  ui::PressKey('M', ui::kControl);
  EXPECT_EQ(Opened(), mapsByClick);

  // The map shell: the same calls.
  size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  ASSERT_TRUE(WaitShellIdle(L"map.3 -1", before));
  const auto shellByClick = After(ShellCalls(), before);
  before = ShellCalls().size();
  ASSERT_TRUE(ui::Focus(Item(eLongitudeDegree)));
  ui::PressKey('D', ui::kControl);
  ASSERT_TRUE(WaitShellIdle(L"map.3 -1", before)) << "Ctrl+D did not show the point";
  EXPECT_EQ(After(ShellCalls(), before), shellByClick);
  EXPECT_EQ(shellByClick, NovosibirskShowCalls());

  // The map menu: its key opens it below its button, and Escape closes it
  // having opened nothing.
  ui::PressKey('M', ui::kControl | ui::kShift);
  HWND menu = WaitForMenu();
  ASSERT_TRUE(menu) << "Ctrl+Shift+M opened no menu";
  RECT menuPlace{}, button{};
  GetWindowRect(menu, &menuPlace);
  GetWindowRect(Item(bbMapMenu), &button);
  EXPECT_NEAR(menuPlace.top, button.bottom, 2);
  ui::PressKey(VK_ESCAPE);
  EXPECT_TRUE(ui::WaitUntil([&] { return !IsWindowVisible(menu); }, 5000));
  EXPECT_EQ(Opened(500), L"(none)");
  ExpectNoMessage(200);

  // "Выход": Alt+F4 ends the program as the button does.
  ui::PressKey(VK_F4, ui::kAlt);
  EXPECT_EQ(viewer_.WaitForExit(10000), 0u);
}

// Space on a letter field toggles it as a click does; a hemisphere letter
// typed in the letter field or in a number field of its row sets it.
TEST_F(ButtonKeyTest, HemisphereLettersChangeFromTheKeyboard) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(WaitStatus(kInstalled, kBlue));
  ASSERT_TRUE(ui::Click(Item(eLatVect)));
  ASSERT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"Ю"; }, 5000));
  ui::PressKey(VK_SPACE);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"С"; }, 5000));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNovosibirsk; }, 5000));
  ui::PressKey(VK_SPACE);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"Ю"; }, 5000));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNoCity; }, 5000));
  ui::TypeKeys(L"n");
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"С"; }, 5000));

  // From the longitude's seconds, typed and not left: the field is kept as
  // on Enter, the letter set, the city follows; the latitude's letter stays.
  ASSERT_TRUE(ui::TypeInto(Item(eLongitudeSecond), L"7"));
  ui::TypeKeys(L"W");
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLongVect) == L"З"; }, 5000));
  EXPECT_EQ(TextOf(eLongitudeSecond), L"07");
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNoCity; }, 5000));
  // A letter of the other row is the field's to take, as any other text.
  ui::TypeKeys(L"s");
  ui::Settle(window_);
  EXPECT_EQ(TextOf(eLatVect), L"С") << "a latitude letter typed in the longitude's row";
  EXPECT_EQ(TextOf(eLongitudeSecond), L"s");
  ASSERT_TRUE(ui::TypeInto(Item(eLongitudeSecond), L"7"));
  ui::TypeKeys(L"e");
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLongVect) == L"В"; }, 5000));
  EXPECT_EQ(TextOf(eLongitudeSecond), L"07");
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNovosibirsk; }, 5000));
  ExpectNoMessage(200);
}

// Escape loses nothing: the window stays, typed text stays, no message.
TEST_F(ButtonKeyTest, EscapeLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ui::TypeInto(Item(eLatitudeDegree), L"4"));
  ui::PressKey(VK_ESCAPE);
  ui::Settle(window_);
  EXPECT_TRUE(viewer_.Running());
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(TextOf(eLatitudeDegree), L"4");
  EXPECT_EQ(ui::FocusedControl(window_), Item(eLatitudeDegree));
  ExpectNoMessage(300);
}

// Each button's tooltip names its key.
TEST_F(ButtonKeyTest, TooltipsNameTheKeys) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::pair<int, const wchar_t*> tips[] = {
      {bbFind, L"Показать в ДубльГис (Ctrl+D)"},
      {bbFindGoogle, L"Показать в GoogleEarth (Ctrl+E)"},
      {bbFindGoogleMap, L"Показать в GoogleMaps (Ctrl+M)"},
      {bbMapMenu, L"Другие карты (Ctrl+Shift+M)"},
      {bbClose, L"Выход (Alt+F4)"},
  };
  for (const auto& [id, text] : tips) {
    SCOPED_TRACE(id);
    ui::Hover(Item(eCityName));
    ASSERT_TRUE(ui::Hover(Item(id)));
    std::wstring shown;
    ui::WaitUntil(
        [&] {
          for (HWND top : ui::TopLevelWindows(viewer_.id()))
            if (ui::ClassName(top) == L"tooltips_class32") shown = ui::Text(top);
          return shown == text;
        },
        5000);
    EXPECT_EQ(shown, text);
  }
}

// ---- Names for assistive technology ----

// The expected names, by control.
const std::map<int, std::wstring> kNames = {
    {eLatitudeDegree, L"Широта, градусы"},
    {eLatitudeMinute, L"Широта, минуты"},
    {eLatitudeSecond, L"Широта, секунды"},
    {eLatitudeMSecond, L"Широта, сотые доли секунды"},
    {eLatVect, L"Широта, полушарие: С или Ю"},
    {eLongitudeDegree, L"Долгота, градусы"},
    {eLongitudeMinute, L"Долгота, минуты"},
    {eLongitudeSecond, L"Долгота, секунды"},
    {eLongitudeMSecond, L"Долгота, сотые доли секунды"},
    {eLongVect, L"Долгота, полушарие: В или З"},
    {eCityName, L"Город"},
    {lSetuping, L"Состояние базы"},
    {bbFind, L"Показать в ДубльГис"},
    {bbFindGoogle, L"Показать в GoogleEarth"},
    {cbLabelIs, L"М: карта Google через страницу Tarni.html"},
    {bbFindGoogleMap, L"Показать в GoogleMaps"},
    {bbMapMenu, L"Другие карты"},
    {bbClose, L"Выход"},
};

constexpr wchar_t kAnnotationClass[] = L"CLSID\\{B5F8350B-0548-48B1-A6EE-88BD00B4A5E7}\\InprocServer32";

// Registers the annotation recorder in place of the system's service for
// the test's length (the system's registration is put back afterwards).
class AnnotationRecorder {
 public:
  AnnotationRecorder() {
    wchar_t value[MAX_PATH] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, kAnnotationClass, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) ==
        ERROR_SUCCESS)
      saved_ = value;
    // An earlier run that ended before putting it back left ours: the
    // system's is oleacc's.
    if (saved_ && saved_->find(L"TarniAnnotationRecorder") != std::wstring::npos) {
      wchar_t system[MAX_PATH] = {};
      GetSystemDirectoryW(system, MAX_PATH);
      saved_ = std::wstring(system) + L"\\oleacc.dll";
    }
    const std::wstring dll = ui::WindowsPath(TARNI_ANNOTATION_RECORDER_DLL);
    const std::wstring both = L"Both";
    ok_ = RegSetKeyValueW(HKEY_CLASSES_ROOT, kAnnotationClass, nullptr, REG_SZ, dll.c_str(),
                          static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS &&
          RegSetKeyValueW(HKEY_CLASSES_ROOT, kAnnotationClass, L"ThreadingModel", REG_SZ, both.c_str(),
                          static_cast<DWORD>((both.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~AnnotationRecorder() {
    if (saved_) {
      RegSetKeyValueW(HKEY_CLASSES_ROOT, kAnnotationClass, nullptr, REG_SZ, saved_->c_str(),
                      static_cast<DWORD>((saved_->size() + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteTreeW(HKEY_CLASSES_ROOT, kAnnotationClass);
    }
  }
  AnnotationRecorder(const AnnotationRecorder&) = delete;
  AnnotationRecorder& operator=(const AnnotationRecorder&) = delete;
  bool ok() const { return ok_; }

 private:
  std::optional<std::wstring> saved_;
  bool ok_ = false;
};

struct Annotation {
  int id;
  std::string what, text;
};

std::vector<Annotation> ReadAnnotations(const std::wstring& path) {
  std::vector<Annotation> lines;
  std::istringstream in(ReadFileBytes(path).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Annotation a;
    std::string id;
    std::getline(fields, id, '\t');
    std::getline(fields, a.what, '\t');
    std::getline(fields, a.text);
    a.id = std::atoi(id.c_str());
    lines.push_back(a);
  }
  return lines;
}

using ScreenReaderTest = OutputTest;

// Wine 8 keeps no annotations (its service answers E_NOTIMPL and its
// accessible objects name an edit box after nothing): the recorder stands
// in for Windows' service and shows what the window asks it to tell.
TEST_F(ScreenReaderTest, EachControlIsNamedThroughTheAnnotationService) {
  AnnotationRecorder recorder;
  ASSERT_TRUE(recorder.ok());
  const std::wstring log = root_ + L"annotations.log";
  AddEnvironment(L"TARNI_ANNOTATION_LOG", log);
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(WaitStatus(kInstalled, kBlue));
  viewer_.Kill();  // the log is read while nothing writes it; the close is checked below

  std::map<int, std::string> names, shortcuts;
  for (const Annotation& a : ReadAnnotations(log)) {
    if (a.what == "name") names[a.id] = a.text;  // the last one counts
    if (a.what == "shortcut") shortcuts[a.id] = a.text;
  }
  std::map<int, std::string> expected;
  for (const auto& [id, name] : kNames) expected[id] = Narrow(name);
  // The base status is named with what it shows.
  expected[lSetuping] = "Состояние базы: Установлен";
  EXPECT_EQ(names, expected);
  EXPECT_EQ(shortcuts, (std::map<int, std::string>{{bbFind, "Ctrl+D"},
                                                   {bbFindGoogle, "Ctrl+E"},
                                                   {bbFindGoogleMap, "Ctrl+M"},
                                                   {bbMapMenu, "Ctrl+Shift+M"},
                                                   {bbClose, "Alt+F4"}}));

  // Closed by its button, the window takes every annotation back.
  DeleteFileW(log.c_str());
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_TRUE(ui::Click(Item(bbClose)));
  ASSERT_TRUE(viewer_.WaitForExit(10000));
  std::map<int, std::string> cleared;
  for (const Annotation& a : ReadAnnotations(log))
    if (a.what == "clear") cleared[a.id] = a.text;
  EXPECT_EQ(cleared.size(), kNames.size());
  for (const auto& [id, what] : cleared) EXPECT_EQ(what, "name,shortcut") << id;
}

// What a screen reader reads through the accessibility interface. Where the
// system's annotation service keeps nothing (Wine 8), there is nothing to
// read: the test says so and stops.
TEST_F(ScreenReaderTest, TheAccessibilityInterfaceGivesTheNames) {
  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  {
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(probe);
    IAccPropServices* services = nullptr;
    const HRESULT made = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                          reinterpret_cast<void**>(&services));
    HRESULT kept = E_FAIL;
    if (SUCCEEDED(made)) {
      kept = services->SetHwndPropStr(probe, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, L"x");
      services->Release();
    }
    DestroyWindow(probe);
    if (FAILED(kept))
      GTEST_SKIP() << "this system's annotation service keeps no names (error 0x" << std::hex << kept
                   << "): Wine 8's is a stub";
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const auto& [id, name] : kNames) {
    if (id == lSetuping) continue;  // named with its state, above
    SCOPED_TRACE(id);
    IAccessible* accessible = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(Item(id), static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)),
              S_OK);
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    EXPECT_EQ(accessible->get_accName(self, &text), S_OK);
    EXPECT_EQ(std::wstring(text ? text : L""), name);
    SysFreeString(text);
    accessible->Release();
  }
}

}  // namespace
}  // namespace tarni::test
