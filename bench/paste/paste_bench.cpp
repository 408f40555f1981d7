// The paste of a whole position on the worst texts we can build: each fills
// the 256 KiB that are searched with near-misses of one reader (pairs whose
// marks disagree, sentences without a fix, links whose keys hold no pair,
// labels without values, one endless number...), so that every place is
// read and none gives a position. Each is timed (the median of several
// rounds) against a baseline measured in the same run: the same amount of
// plain prose, which every reader rejects at once.
//
//   TarniBenchPaste [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tarni/position_text.h"

namespace {

constexpr std::size_t kSize = 256 * 1024;
constexpr double kGoalSeconds = 0.1;

// `piece` repeated to exactly kSize bytes (cut at a UTF-8 boundary).
std::string Repeated(const std::string& piece) {
  std::string text;
  while (text.size() < kSize) text += piece;
  std::size_t cut = kSize;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

std::string Generated(const std::function<std::string(std::mt19937&)>& piece) {
  std::mt19937 random(20240517);
  std::string text;
  while (text.size() < kSize) text += piece(random);
  text.resize(kSize);
  return text;
}

struct Case {
  const char* name;
  std::string text;
};

std::vector<Case> Cases() {
  std::vector<Case> out;
  out.push_back({"plain prose (baseline)", Repeated("Машина стоит у дома, всё в порядке. ")});
  out.push_back({"marked pairs on one axis", Repeated("55.030214 N 82.920430 N ")});
  out.push_back({"marks on different sides", Repeated("N55°01'30.5\" 82°55'10.0\"E ")});
  out.push_back({"pairs of different shapes", Repeated("55 01 30.5 82.123 ")});
  out.push_back({"numbers with decimal commas", Repeated("1,1 22,22 1,1 22,22,1 ")});
  out.push_back({"spaced whole numbers", Repeated("1 22 333 ")});
  out.push_back({"out-of-range pairs", Repeated("95.123456 182.123456 ")});
  out.push_back({"lone marked coordinates", Repeated("С 55°01'30.5\" время 09:41:12 ")});
  out.push_back({"labels without partners", Repeated("lat:55.030214 lat:55.030214 Ш:1 ")});
  out.push_back({"sentences without a fix", Repeated("$GPRMC,094112,V,5501.5083,N,08255.1667,E,0,0,170524,,,N*61 ")});
  out.push_back({"sentence heads, no blanks", Repeated("GPRMC,GPGGA,GNGLL,")});
  out.push_back({"link keys, no blanks", Repeated("geo:x,1?q=a&ll=1,b/@c,1!3d1!4dx#map=1/z/")});
  out.push_back({"map centres in one link", Repeated("https://yandex.ru/maps/?ll=182.9%2C95.0&sll=1,2&")});
  out.push_back({"one endless number", "N 55." + std::string(kSize - 5, '7')});
  out.push_back({"endless blanks and one digit", std::string(kSize - 1, ' ') + "5"});
  out.push_back({"hemisphere letters", Repeated("N S E W С Ю В З n s e w ")});
  out.push_back({"random chatter", Generated([](std::mt19937& r) {
                   static const char* kPieces[] = {"17.05.2024 ", "09:41:12 ", "+7 913 123-45-67 ", "№ 12 ",
                                                   "150.00 руб. ", "Speed:0.00Km/h ", "S38.6 ", "lat:", "N ",
                                                   "°", "-", ",", "_", "$GPRMC,", "55 ", "30.5\" ", "q="};
                   return std::string(kPieces[r() % std::size(kPieces)]);
                 })});
  return out;
}

double Seconds(const std::string& text, int rounds, bool& found) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    found = tarni::FindPosition(text).has_value();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));

  std::printf("== Paste: finding a position in the worst 256 KiB texts (median of %d, native release build)\n",
              rounds);
  const std::vector<Case> cases = Cases();
  // Every text once before the clock, then each timed; the baseline is the
  // first text's time in the same run.
  std::vector<double> seconds;
  std::vector<bool> found(cases.size());
  for (const Case& c : cases) (void)tarni::FindPosition(c.text);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    bool f = false;
    seconds.push_back(Seconds(cases[i].text, rounds, f));
    found[i] = f;
  }
  const double baseline = seconds.front();
  double worst = 0;
  const char* worstName = "";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::printf("%-30s %8.2f ms   ratio %6.2f%s\n", cases[i].name, seconds[i] * 1000, seconds[i] / baseline,
                found[i] ? "   (found a position: not a near-miss)" : "");
    if (seconds[i] > worst) {
      worst = seconds[i];
      worstName = cases[i].name;
    }
  }
  std::printf("worst: %s, %.2f ms, ratio %.2f against plain prose; goal < %.0f ms: %s\n", worstName, worst * 1000,
              worst / baseline, kGoalSeconds * 1000, worst < kGoalSeconds ? "met" : "MISSED");
  return 0;
}
