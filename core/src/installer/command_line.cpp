// The setup program's switches.
#include "tarni/installer/command_line.h"

#include <array>

#include "tarni/deployment/session.h"
#include "tarni/installer/run_log.h"

namespace tarni::installer {
namespace {

// Latin and Cyrillic capitals to small letters (Ё too), in UTF-8.
std::string Folded(std::string_view text) {
  std::string folded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed, and then no byte would ever equal 0xD0.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      folded += static_cast<char>(c - 'A' + 'a');
      continue;
    }
    // 0xD0 opens a two-byte letter; the length test keeps a cut-off letter at the end from being
    // read past.
    if (c == 0xD0 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x90 && next <= 0x9F) {  // А..П -> а..п
        folded += {'\xD0', static_cast<char>(next + 0x20)};
        ++i;
        continue;
      }
      // The small letters from р on have the lead byte 0xD1, so both bytes change: Р is D0 A0, р
      // is D1 80.
      if (next >= 0xA0 && next <= 0xAF) {  // Р..Я -> р..я
        folded += {'\xD1', static_cast<char>(next - 0x20)};
        ++i;
        continue;
      }
      if (next == 0x81) {  // Ё -> ё
        folded += "\xD1\x91";
        ++i;
        continue;
      }
    }
    // Everything else passes byte by byte, so small Cyrillic letters come through whole in two
    // rounds.
    folded += static_cast<char>(c);
  }
  return folded;
}

// Removes spaces only, not tabs; the result is a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  return quoted += '"';
}

// The value of /cities=, or the reason it cannot be followed.
std::optional<CityChoice> ReadCities(std::string_view list, std::string& error) {
  CityChoice choice;
  std::array<bool, kInstallerCityCount> chosen{};
  // The test is <= so that "Omsk," gets one more round, finds an empty name and is refused. An
  // empty list fails the same way. After a last name without a comma, start is size + 1 and the
  // loop ends.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view name = Trimmed(list.substr(start, end - start));
    start = end + 1;
    if (name.empty()) {
      error = "В ключе /cities пропущено имя города.";
      return std::nullopt;
    }
    // Reading goes on after "all", so an unknown or empty name later in the list is still
    // reported.
    if (Folded(name) == "all") {
      choice.all = true;
      continue;
    }
    const std::optional<std::size_t> city = FindCity(name);
    if (!city) {
      error = "Неизвестный город " + Quoted(name) + " в ключе /cities.";
      return std::nullopt;
    }
    // Marks rather than a list: repeats vanish and the result follows the table's order.
    // "Omsk,Kazan,omsk" gives 5 and 14.
    chosen[*city] = true;
  }
  // With "all" the list of cities stays empty, and the flag alone carries the choice.
  for (std::size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i] && !choice.all) choice.cities.push_back(i);
  return choice;
}

}  // namespace

// "2GISData_N_Novgorod*.msi" gives "N_Novgorod". A pattern without the prefix keeps its beginning,
// and one without '*' is kept to its end.
std::string CityPackageName(const InstallerCity& city) {
  constexpr std::string_view kPrefix = "2GISData_";
  std::string_view pattern = city.pattern;
  if (pattern.substr(0, kPrefix.size()) == kPrefix) pattern.remove_prefix(kPrefix.size());
  return std::string(pattern.substr(0, pattern.find('*')));
}

// Both sides are folded, so "omsk", " OMSK " and "ОМСК" all find the same row. The first match
// wins.
std::optional<std::size_t> FindCity(std::string_view name) {
  const std::string wanted = Folded(Trimmed(name));
  const auto& cities = InstallerCities();
  for (std::size_t i = 0; i < cities.size(); ++i)
    if (wanted == Folded(CityPackageName(cities[i])) || wanted == Folded(cities[i].caption)) return i;
  return std::nullopt;
}

// Options are filled in even when the line is refused, so a caller must look at error before
// following them; silent still tells whether that error may be shown.
ParsedCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  SetupOptions& options = parsed.options;
  // The first reason is kept; the rest of the line is still read, so that a
  // silent switch anywhere keeps every message out of sight.
  const auto refuse = [&](std::string reason) {
    if (parsed.error.empty()) parsed.error = std::move(reason);
  };
  for (const std::string& argument : arguments) {
    const std::optional<deployment::Switch> read = deployment::ReadSwitch(argument);
    if (!read) {
      refuse("Непонятный аргумент " + Quoted(argument) + ": ключи начинаются с / или -.");
      continue;
    }
    const std::string& name = read->name;
    static constexpr struct {
      const char* name;
      bool SetupOptions::*flag;
    } kFlags[] = {{"?", &SetupOptions::help},
                  {"help", &SetupOptions::help},
                  {"h", &SetupOptions::help},
                  {"noshell", &SetupOptions::noShell},
                  {"nodeploy", &SetupOptions::noDeploy},
                  {"norestart", &SetupOptions::noRestart},
                  {"force", &SetupOptions::force}};
    // ReadSwitch has already made the name small, so plain comparison is enough, and /S arrives as
    // "s".
    bool SetupOptions::*flag = deployment::IsSilentSwitch(name) ? &SetupOptions::silent : nullptr;
    for (const auto& known : kFlags)
      if (name == known.name) flag = known.flag;
    if (flag) {
      // Set before the value is refused, so that "/S=1" is an error but still a silent one.
      options.*flag = true;
      if (read->value) refuse("Ключ " + Quoted(argument) + " не принимает значения.");
      continue;
    }
    if (name != "cities" && name != "log") {
      refuse("Неизвестный ключ " + Quoted(argument) + ".");
      continue;
    }
    // Covers both "/log", which has no value, and "/log=", which has an empty one.
    if (!read->value || read->value->empty()) {
      refuse(name == "log" ? "Ключу /log нужно значение: /log=ФАЙЛ."
                           : "Ключу /cities нужно значение: /cities=Omsk,Новосибирск.");
      continue;
    }
    // The first value stays in force; a repeat is only reported.
    const bool twice = name == "log" ? options.logFile.has_value() : options.cities.has_value();
    if (twice) {
      refuse("Ключ /" + name + " задан дважды.");
      continue;
    }
    if (name == "log") {
      options.logFile = *read->value;
      continue;
    }
    std::string error;
    // A failed read leaves the option unset, which the checks after the loop would take for a
    // switch that was not given.
    options.cities = ReadCities(*read->value, error);
    if (!options.cities) {
      options.cities = CityChoice{};  // given, though not followed
      refuse(error);
    }
  }
  // Can be judged only once all arguments are read, since /S may stand after the switches that
  // need it.
  if (!options.silent && (options.cities || options.noShell || options.noDeploy))
    refuse("Ключи /cities, /noshell и /nodeploy действуют только вместе с /S.");
  // With /cities there is still work left, so leaving out both the shell and the program is then
  // allowed.
  if (options.silent && options.noShell && options.noDeploy && !options.cities)
    refuse("Нечего устанавливать: заданы /noshell и /nodeploy, но не /cities.");
  return parsed;
}

// The log's name and the cities come from the constants and the table used elsewhere, so the help
// follows them; the switches and exit codes are written out and must be kept in step by hand.
std::string SetupHelpText() {
  std::string text =
      "Установка TarniGPS: Installer.exe [ключи]\r\n"
      "Без ключей открывается окно установки.\r\n"
      "\r\n"
      "/S (/quiet, /silent, /verysilent)  установить без окна и без вопросов: оболочку ДубльГИС, если её нет "
      "(не запуская её), затем выбранные базы городов, затем программу GPS навигации.\r\n"
      "/cities=Omsk,Новосибирск  базы каких городов установить (имя пакета или название города); all - все, "
      "что есть на носителе. Без ключа базы не устанавливаются.\r\n"
      "/noshell  не устанавливать оболочку.\r\n"
      "/nodeploy  не устанавливать программу GPS навигации.\r\n"
      "/log=ФАЙЛ  дописать журнал установки в файл (UTF-8); при /S без этого ключа журнал - файл " +
      std::string(kRunLogName) +
      " в папке %SystemRoot%\\Temp\\TarniGPS-<время>-<n>, рядом с журналами Windows Installer.\r\n"
      "/norestart  передать Windows Installer ключ /norestart.\r\n"
      "/force  устанавливать программу и поверх более новой версии.\r\n"
      "/?  эта справка.\r\n"
      "Ключи /cities, /noshell и /nodeploy действуют только вместе с /S.\r\n"
      "\r\n"
      "Города:";
  const auto& cities = InstallerCities();
  // Each city is shown as "Omsk (Омск)", the two forms that FindCity accepts.
  for (std::size_t i = 0; i < cities.size(); ++i)
    text += std::string(i == 0 ? " " : ", ") + CityPackageName(cities[i]) + " (" + cities[i].caption + ")";
  text +=
      ".\r\n"
      "\r\n"
      "Коды завершения:\r\n"
      "0  всё заданное выполнено\r\n"
      "3010  выполнено, для завершения нужно перезагрузить Windows\r\n"
      "1602  отменено пользователем\r\n"
      "1603  шаг не выполнен (какой - в журнале и в сообщении)\r\n"
      "1618  уже работает другая установка или удаление TarniGPS, или Windows Installer занят\r\n"
      "87  неверная командная строка\r\n";
  return text;
}

// Adds a pointer to the help below the reason, which is normally the error that
// ParseSetupCommandLine kept.
std::string BadCommandLineMessage(const std::string& reason) {
  return reason + "\nСписок ключей и городов: Installer.exe /?";
}

}  // namespace tarni::installer
