// Text across the Windows edge: UTF-8 of the core to UTF-16 of Windows and
// back, for the programs' own texts, paths and names as users have them,
// texts that are not valid, and random texts of every plane against an
// encoder of the test's own; and the system's error texts.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "tarni/win/text.h"

namespace {

using tarni::win::Narrow;
using tarni::win::Widen;

// Encoders of the test's own, from code points.
std::string Utf8(const std::vector<char32_t>& points) {
  std::string out;
  for (const char32_t c : points) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring Utf16(const std::vector<char32_t>& points) {
  std::wstring out;
  for (const char32_t c : points) {
    if (c < 0x10000) {
      out += static_cast<wchar_t>(c);
    } else {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

TEST(TextConversion, TextsAsUsersHaveThemGoBothWays) {
  const std::wstring samples[] = {
      L"",
      L"Установка пррограмм для GPS навигации",
      L"Нижний Новгород",
      L"Не в ДубльГИС",
      L"Файл Tarni.bin используется",
      L"C:\\Users\\Пётр Ёлкин\\AppData\\Local\\Temp\\Tarni.kml",
      L"D:\\ZERIrededez\\Lokamir.exe",
      L"55° 01′ 30.50″ С, 82° 55′ 10.00″ В",
      L"Київ, Қазақстан, Беларусь — «ёлка»",
      L"\u00A0\u2009\u200B\uFEFF",           // spaces that are not blanks
      L"\U0001F697 \U0001F4CD \U00020BB7",   // beyond the first plane: pairs in UTF-16
      L"tab\there\r\nnext line",
  };
  for (const std::wstring& text : samples) {
    EXPECT_EQ(text, Widen(Narrow(text)));
  }
  EXPECT_EQ("\xD0\x9D\xD0\xB5 \xD0\xB2 \xD0\x94\xD1\x83\xD0\xB1\xD0\xBB\xD1\x8C\xD0\x93\xD0\x98\xD0\xA1",
            Narrow(L"Не в ДубльГИС"));
}

TEST(TextConversion, AnEmbeddedZeroIsKept) {
  const std::string utf8("a\0б", 4);
  const std::wstring utf16 = Widen(utf8);
  ASSERT_EQ(3u, utf16.size());
  EXPECT_EQ(L'\0', utf16[1]);
  EXPECT_EQ(utf8, Narrow(utf16));
}

TEST(TextConversion, InvalidSequencesBecomeReplacementCharactersAndTheRestStays) {
  struct Case {
    std::string utf8;
    const wchar_t* start;  // what comes before the bad bytes
    const wchar_t* end;    // and after them
  };
  const Case cases[] = {
      {"a\xFF" "b", L"a", L"b"},                  // a byte that is never UTF-8
      {"a\x80" "b", L"a", L"b"},                  // a lone continuation byte
      {"\xD0\x96\xD0" "z", L"Ж", L"z"},           // a sequence cut short
      {"x\xC0\xAF" "y", L"x", L"y"},              // an overlong slash
      {"p\xED\xA0\x80" "q", L"p", L"q"},          // a surrogate written as UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::wstring wide = Widen(c.utf8);
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(0u, wide.find(c.start));
    EXPECT_EQ(wide.size() - std::wcslen(c.end), wide.rfind(c.end));
    EXPECT_NE(std::wstring::npos, wide.find(L'\uFFFD'));
  }
}

TEST(TextConversion, ALoneSurrogateBecomesAReplacementCharacter) {
  const std::wstring wide = std::wstring(L"a") + wchar_t(0xD800) + L"b" + wchar_t(0xDC00);
  EXPECT_EQ("a\xEF\xBF\xBD" "b\xEF\xBF\xBD", Narrow(wide));
}

TEST(TextConversion, RandomTextsOfEveryPlaneMatchTheTestsOwnEncoder) {
  std::mt19937 random(20240517);
  std::uniform_int_distribution<int> kind(0, 3), length(0, 40);
  for (int round = 0; round < 2000; ++round) {
    std::vector<char32_t> points(static_cast<std::size_t>(length(random)));
    for (char32_t& c : points) {
      switch (kind(random)) {
        case 0: c = std::uniform_int_distribution<char32_t>(1, 0x7F)(random); break;
        case 1: c = std::uniform_int_distribution<char32_t>(0x400, 0x4FF)(random); break;  // Cyrillic
        case 2: c = std::uniform_int_distribution<char32_t>(0x80, 0xD7FF)(random); break;
        default: c = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(random); break;
      }
    }
    const std::string utf8 = Utf8(points);
    const std::wstring utf16 = Utf16(points);
    ASSERT_EQ(utf16, Widen(utf8)) << "round " << round;
    ASSERT_EQ(utf8, Narrow(utf16)) << "round " << round;
  }
}

TEST(SystemErrorTexts, KnownCodesHaveATextWithoutTheLineBreak) {
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_NOT_ENOUGH_MEMORY}) {
    const std::wstring text = tarni::win::SystemErrorText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_NE(L'\n', text.back());
    EXPECT_NE(L'\r', text.back());
    EXPECT_NE(L' ', text.back());
  }
  EXPECT_EQ(L"", tarni::win::SystemErrorText(0x2FFFFFFF));
}

}  // namespace
