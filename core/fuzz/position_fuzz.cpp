// A fuzz run of the position reader, built with AddressSanitizer and
// UndefinedBehaviorSanitizer: seeded random mutations of real message
// shapes (byte flips, insertions of the reader's own tokens, cuts, splices,
// repeats), each pasted once. A sanitizer finding aborts the run; so does
// a found position whose fields are not what the ten entry fields hold, an
// answer that differs on a second call, or a call slower than the bound.
//
//   position_fuzz [--inputs N] [--seed S]
// Prints "N passed, 0 failed" at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tarni/position_text.h"

namespace {

// Shapes of messages, links and sentences owners receive.
const char* const kSeeds[] = {
    "55°01'30.50\"N 82°55'10.00\"E",
    "55 гр. 01 мин. 30,5 сек. 82 гр 55 мин 10 сек",
    "55.025138, 82.919444",
    "N55.025138 E82.919444",
    "55.025138 с.ш. 82.919444 в.д.",
    "55°01'30.5\" северной широты, 82°55'10\" восточной долготы",
    "55 deg 01' 30.50\" N 82 deg 55' 10.00\" E",
    "55-01.508N 082-55.167E",
    "lat:55.030214 long:82.920430 speed:0.00 T:17/05/24 09:41 bat:F signal:F imei:359710045678901",
    "Lat:N55.01.30 Lon:E082.55.10 Spd:0km/h",
    "Lat:N55.030214,Lon:E82.920430,Course:42.20,Speed:0.0740,DateTime:24-05-17 09:41",
    "Ш:55.030214 Д:82.920430",
    "_N55.01.30,5_E082.55.10,0_",
    "E08255.1667,N5501.5083",
    "$GPRMC,094112,A,5501.5083,N,08255.1667,E,000.0,000.0,170524,,,A*79",
    "$GPGGA,094112.00,5501.5083,N,08255.1667,E,1,08,0.96,150.1,M,-5.2,M,,*48",
    "$GPGLL,5501.5083,N,08255.1667,E,094112.00,A,A*65",
    "https://maps.google.com/maps?q=55.030214%2C82.920430&z=17&hl=ru",
    "https://www.google.com/maps/place/Novosibirsk/@55.0251389,82.9194444,12z/data=!3m1!4b1!8m2!3d55.030214!4d82.920430",
    "https://yandex.ru/maps/?ll=82.9%2C55.0&pt=82.920430%2C55.030214&z=16",
    "https://yandex.ru/maps/?rtext=55.030214%2C82.920430~55.040000%2C82.930000&rtt=auto",
    "https://2gis.ru/novosibirsk/geo/82.920430%2C55.030214",
    "https://2gis.ru/novosibirsk?m=82.920430%2C55.030214%2F17",
    "https://www.openstreetmap.org/?mlat=55.030214&mlon=82.920430#map=17/55.03021/82.92043",
    "https://www.bing.com/maps?cp=55.030214~82.920430&lvl=16",
    "geo:0,0?q=55.030214,82.920430(Машина)",
    "<Point><coordinates>82.920430,55.030214,0</coordinates></Point>",
    "{\"type\":\"Point\",\"coordinates\":[82.920430,55.030214]}",
    "<trkpt lat=\"55.030214\" lon=\"82.920430\"><ele>150</ele></trkpt>",
    "Точка 3 55.030214 82.920430",
    "2024/05/17 09:41:12 55.030214,082.920430",
    "Тревога! Автомобиль: 55.025138, 82.919444. Скорость 0 км/ч, баланс 150.00 руб., +7 913 123-45-67",
};

// The reader's own tokens, inserted whole.
const char* const kTokens[] = {
    "°", "º", "˚", "'", "’", "′", "\"", "”", "″", "''", "N", "S", "E", "W", "n", "s", "С", "Ю", "В", "З", "с.ш.",
    "з.д.", "северной широты", "east", "deg", "гр", "мин", "сек", "d", "m", ":", ".", ",", ";", "-", "−", "+", "_",
    "|", "/", " ", "  ", "\t", "\n", "0", "5", "9", "55", "082", "59.995", "60", "89", "90", "179", "180",
    "0000000000000000000000000000000000000000", "99999999999999999999", "lat:", "lon=", "Ш:", "Д:", "latitude",
    "geo:", "?q=", "&ll=", "pt=", "m=", "/@", "#map=16/", "!3d", "!4d", "rtext=", "~", "cp=", "/geo/", "2gis.",
    "yandex.", "<coordinates>", "\"coordinates\":[", "[", "]", "$GPRMC,", "$GNGGA,", "GPGLL,", ",A,", ",V,", "*",
    "*6B", "%2C", "%", "%C2%B0", "%D0", "\xff", "\xc3", "\xe2\x82", "\xf0\x9f\x98\x80",
};

// A field's text as the entry fields hold it: `width` digits no more than `max`.
bool Digits(const std::string& text, std::size_t width, int max) {
  if (text.size() != width) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return std::atoi(text.c_str()) <= max;
}

bool WellFormed(const tarni::EntryTexts& e) {
  return Digits(e.latitude.degrees, 2, 89) && Digits(e.latitude.minutes, 2, 59) && Digits(e.latitude.seconds, 2, 59) &&
         Digits(e.latitude.hundredths, 2, 99) && Digits(e.longitude.degrees, 3, 179) &&
         Digits(e.longitude.minutes, 2, 59) && Digits(e.longitude.seconds, 2, 59) &&
         Digits(e.longitude.hundredths, 2, 99) && (e.latitudeLetter == "С" || e.latitudeLetter == "Ю") &&
         (e.longitudeLetter == "В" || e.longitudeLetter == "З");
}

std::string Mutated(std::mt19937_64& random, const std::vector<std::string>& pool) {
  auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % n); };
  std::string text = pool[pick(pool.size())];
  const int steps = 1 + static_cast<int>(pick(6));
  for (int s = 0; s < steps; ++s) {
    switch (pick(8)) {
      case 0:  // a random byte
        if (!text.empty()) text[pick(text.size())] = static_cast<char>(random());
        break;
      case 1:  // a token
        text.insert(pick(text.size() + 1), kTokens[pick(std::size(kTokens))]);
        break;
      case 2: {  // a cut
        if (text.empty()) break;
        const std::size_t at = pick(text.size());
        text.erase(at, 1 + pick(std::min<std::size_t>(8, text.size() - at)));
        break;
      }
      case 3: {  // a splice of another seed
        const std::string& other = pool[pick(pool.size())];
        const std::size_t from = pick(other.size());
        text.insert(pick(text.size() + 1), other.substr(from, 1 + pick(other.size() - from)));
        break;
      }
      case 4: {  // a piece repeated
        if (text.empty()) break;
        const std::size_t from = pick(text.size());
        const std::string piece = text.substr(from, 1 + pick(std::min<std::size_t>(16, text.size() - from)));
        const std::size_t times = 1 + pick(random() % 64 == 0 ? 2000 : 8);
        std::string repeated;
        for (std::size_t k = 0; k < times; ++k) repeated += piece;
        text.insert(from, repeated);
        break;
      }
      case 5:  // a digit changed
        for (std::size_t k = pick(text.size() + 1); k < text.size(); ++k)
          if (text[k] >= '0' && text[k] <= '9') {
            text[k] = static_cast<char>('0' + pick(10));
            break;
          }
        break;
      case 6:  // a random ASCII character
        text.insert(pick(text.size() + 1), 1, static_cast<char>(32 + pick(95)));
        break;
      default:  // the halves swapped
        if (text.size() > 1) {
          const std::size_t at = pick(text.size());
          text = text.substr(at) + text.substr(0, at);
        }
        break;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  long long inputs = 100000;
  unsigned long long seed = 15;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--inputs") == 0) inputs = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  // Under the sanitizers a paste of a few KiB takes well under a
  // millisecond; a call this slow means work that grows out of bounds.
  constexpr double kBoundSeconds = 2.0;
  std::mt19937_64 random(seed);
  std::vector<std::string> pool(std::begin(kSeeds), std::end(kSeeds));
  long long found = 0;
  double slowest = 0;
  std::size_t longest = 0;
  for (long long n = 0; n < inputs; ++n) {
    const std::string text = Mutated(random, pool);
    const auto start = std::chrono::steady_clock::now();
    const auto first = tarni::FindPosition(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    slowest = std::max(slowest, seconds);
    longest = std::max(longest, text.size());
    const auto second = tarni::FindPosition(text);
    auto fail = [&](const char* what) {
      std::fprintf(stderr, "input %lld (seed %llu): %s\n", n, seed, what);
      std::fwrite(text.data(), 1, std::min<std::size_t>(text.size(), 2000), stderr);
      std::fprintf(stderr, "\n0 passed, 1 failed\n");
      std::exit(1);
    };
    if (seconds > kBoundSeconds) fail("a call exceeded its bound");
    if (first.has_value() != second.has_value() || (first && !(*first == *second))) fail("a second call differs");
    if (first && !WellFormed(*first)) fail("a found position's fields are not well formed");
    if (first) ++found;
    // Inputs that found a position seed further mutations now and then.
    if (first && pool.size() < 4096 && random() % 16 == 0 && text.size() < 4096) pool.push_back(text);
  }
  std::printf("%lld inputs (seed %llu): %lld found a position, longest %zu bytes, slowest call %.2f ms\n", inputs,
              seed, found, longest, slowest * 1000);
  std::printf("%lld passed, 0 failed\n", inputs);
  return 0;
}
