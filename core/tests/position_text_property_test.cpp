// A property of the position reader: a known position with random chatter
// of every kind around it (dates, times, counters, speeds, phone numbers,
// prices) gives exactly that position, and the chatter alone gives none.
// Seeded, so that a failure comes back the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "position_fields.h"
#include "tarni/position_text.h"

namespace tarni {
namespace {

using tarni::testing::Fields;

// All draws come from one generator, so a piece depends on the seed and on the draws before it:
// adding a form or a draw changes the rounds that follow.
class Chatter {
 public:
  explicit Chatter(std::uint32_t seed) : random_(seed) {}

  // Gives 0 to n - 1 by remainder; n must be positive, as 0 would divide by zero.
  int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint32_t>(n)); }
  // Built digit by digit so that leading zeros stay: three digits may come out as "007".
  std::string Number(int digits) {
    std::string out;
    for (int i = 0; i < digits; ++i) out += static_cast<char>('0' + Below(10));
    return out;
  }
  std::string Two(int below) {
    const int v = Below(below);
    return (v < 10 ? "0" : "") + std::to_string(v);
  }

  std::string Date() {
    const std::string d = Two(28), m = Two(12), y = "20" + Two(30);
    switch (Below(5)) {
      case 0: return d + "." + m + "." + y;
      case 1: return y + "-" + m + "-" + d;
      case 2: return d + "/" + m + "/" + y.substr(2);
      case 3: return y + "/" + m + "/" + d;
      default: return "DateTime:" + y.substr(2) + "-" + m + "-" + d;
    }
  }
  std::string Time() {
    const std::string h = Two(24), m = Two(60), s = Two(60);
    switch (Below(4)) {
      case 0: return h + ":" + m;
      case 1: return h + ":" + m + ":" + s;
      case 2: return "T:" + h + ":" + m;
      default: return "в " + h + ":" + m;
    }
  }
  std::string Counter() {
    const std::string n = std::to_string(1 + Below(99));
    switch (Below(6)) {
      case 0: return "Точка " + n;
      case 1: return "#" + n;
      case 2: return "№ " + n;
      case 3: return n + ")";
      case 4: return n;
      default: return "спутников: " + n;
    }
  }
  std::string Speed() {
    const std::string v = std::to_string(Below(200));
    switch (Below(6)) {
      case 0: return "Speed:" + v + "." + Number(2) + "Km/h";
      case 1: return v + "Km/h";
      case 2: return "скорость " + v + " км/ч";
      case 3: return "speed:" + v + "." + Number(2);
      // Begins like a southern latitude, "S38.6" here against "S33.868800" in KnownPosition, and
      // must not be paired with a number nearby.
      case 4: return "S" + v + "." + Number(1);
      default: return v + "." + Number(3) + " km/h";
    }
  }
  std::string Phone() {
    switch (Below(4)) {
      case 0: return "+7 9" + Number(2) + " " + Number(3) + "-" + Number(2) + "-" + Number(2);
      case 1: return "8 (9" + Number(2) + ") " + Number(3) + "-" + Number(2) + "-" + Number(2);
      case 2: return "89" + Number(9);
      default: return "+79" + Number(9) + ":";
    }
  }
  std::string Price() {
    const std::string v = std::to_string(1 + Below(5000));
    switch (Below(5)) {
      case 0: return v + "." + Number(2) + " руб.";
      case 1: return "Баланс: " + v + "," + Number(2) + "р";
      case 2: return "$" + v + "." + Number(2);
      case 3: return v + " " + Number(3) + ",00 ₽";
      default: return "Итого " + v + ".00 руб";
    }
  }
  std::string Any() {
    switch (Below(6)) {
      case 0: return Date();
      case 1: return Time();
      case 2: return Counter();
      case 3: return Speed();
      case 4: return Phone();
      default: return Price();
    }
  }
  // Each entry holds white space, so digits of neighbouring pieces cannot run together: "7" before
  // "55.030214" must not become "755.030214".
  std::string Gap() {
    static const char* const kGaps[] = {" ", "  ", "\n", ", ", ". ", "; ", "\t", " | "};
    return kGaps[Below(static_cast<int>(std::size(kGaps)))];
  }
  // Up to three pieces of chatter.
  std::string Some() {
    std::string out;
    // The count is drawn once, 0 to 3, and each piece brings its own gap, so whatever is appended
    // next stands apart from it.
    for (int i = Below(4); i > 0; --i) out += Any() + Gap();
    return out;
  }

 private:
  std::mt19937 random_;
};

// A position in one of the forms owners receive, and its ten fields,
// computed here in whole hundredths of a second.
struct Known {
  std::string text, fields;
};

std::string Padded(std::int64_t value, int width) {
  std::string text = std::to_string(value);
  // The comparison guards the subtraction, which is unsigned and would wrap for a text longer than
  // the width; such a text is kept whole.
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

std::string CoordinateFields(std::int64_t hundredths, int width) {
  // A degree is 360000 hundredths of a second, a minute 6000, a second 100. 19810877 gives 55
  // degrees and leaves 10877; that gives 1 minute and leaves 4877, which is 48 seconds and 77: "55
  // 01 48 77".
  return Padded(hundredths / 360000, width) + " " + Padded(hundredths % 360000 / 6000, 2) + " " +
         Padded(hundredths % 6000 / 100, 2) + " " + Padded(hundredths % 100, 2);
}

// Millionths of a degree as "55.030214".
std::string Decimal(std::int64_t millionths) {
  // Padding keeps the zeros after the point: 5000123 is "5.000123", not "5.123".
  return std::to_string(millionths / 1000000) + "." + Padded(millionths % 1000000, 6);
}

// Hundredths of a second as 55°01'48.77".
std::string Dms(std::int64_t h) {
  return std::to_string(h / 360000) + "°" + Padded(h % 360000 / 6000, 2) + "'" + Padded(h % 6000 / 100, 2) + "." +
         Padded(h % 100, 2) + "\"";
}

Known KnownPosition(Chatter& c) {
  // Latitude stays below 89° and longitude below 179°, so rounding cannot reach 90° or 180°, which
  // the reader rejects.
  const std::int64_t lat = c.Below(89) * 1000000LL + c.Below(1000000);
  const std::int64_t lon = c.Below(179) * 1000000LL + c.Below(1000000);
  const bool south = c.Below(2), west = c.Below(2);
  // Millionths of a degree to hundredths of a second: * 0.36, a half up.
  const std::int64_t latH = (lat * 36 + 50) / 100, lonH = (lon * 36 + 50) / 100;
  const std::string fields = CoordinateFields(latH, 2) + " " + (south ? "Ю" : "С") + " " + CoordinateFields(lonH, 3) +
                             " " + (west ? "З" : "В");
  const std::string la = Decimal(lat), lo = Decimal(lon);
  // The minus goes only into the forms without hemisphere marks; the marked ones take la and lo,
  // and their letters alone tell the side.
  const std::string sla = (south ? "-" : "") + la, slo = (west ? "-" : "") + lo;
  switch (c.Below(6)) {
    case 0: return {sla + ", " + slo, fields};
    case 1: return {(south ? "S" : "N") + la + " " + (west ? "W" : "E") + lo, fields};
    // Written from the rounded hundredths, so the text states its fields exactly; the other forms
    // leave the reader to round, as 55.030214 to 48.77 seconds.
    case 2: return {Dms(latH) + (south ? "S " : "N ") + Dms(lonH) + (west ? "W" : "E"), fields};
    case 3: return {"https://maps.google.com/maps?q=" + sla + "%2C" + slo + "&z=17", fields};
    case 4: return {"lat:" + sla + " long:" + slo, fields};
    default: return {la + (south ? " ю.ш. " : " с.ш. ") + lo + (west ? " з.д." : " в.д."), fields};
  }
}

TEST(PositionPropertyTest, ChatterAroundAPositionLeavesItExactly) {
  Chatter c(20240517);
  for (int round = 0; round < 5000; ++round) {
    const Known known = KnownPosition(c);
    // Some() may give nothing, and then the position opens the text. A bare counter before it, as
    // in "7 55.030214", must not be taken for its degrees.
    const std::string text = c.Some() + known.text + c.Gap() + c.Some();
    ASSERT_EQ(Fields(FindPosition(text)), known.fields) << "round " << round << ": " << text;
  }
}

TEST(PositionPropertyTest, ChatterAloneHoldsNoPosition) {
  Chatter c(20240518);
  for (int round = 0; round < 5000; ++round) {
    std::string text;
    // One to eight pieces, so the text is never empty and numbers of neighbouring pieces meet,
    // such as a counter before a price, without making a pair.
    for (int i = 1 + c.Below(8); i > 0; --i) text += c.Any() + c.Gap();
    ASSERT_EQ(Fields(FindPosition(text)), "none") << "round " << round << ": " << text;
  }
}

}  // namespace
}  // namespace tarni
