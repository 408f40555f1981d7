// Copy throughput of the installer's copy routine (CopyFileWithTime, compiled
// in from installer/Deployment.cpp, so this measures whatever the installer
// ships, with the digest it records) against CopyFileW followed by a flush of
// the copy (the routine flushes: a copy cut off by a failure never replaces
// a good file), and CopyFileW alone for reference, on one 256 MiB file and on
// the five files of a deployment at their real sizes. Then the system's
// SHA-256 alone on the large file's bytes in memory (what the digest costs),
// and the same read/write loop as the routine's at several buffer sizes, to
// choose the buffer by measurement.
//
// Each round copies with all three, in rotating order; before every copy the
// previous destination has been flushed to disk and deleted, so that no copy
// pays for another's write-back.
//
// Options: --scratch FOLDER --viewer EXE [--rounds N] [--big-mib N]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Deployment.h"
#include "bench_common.h"
#include "tarni/win/sha256.h"

namespace {

using namespace tarni::bench;

void WriteFileOfSize(const std::wstring& path, std::uint64_t size, std::uint32_t seed) {
  tarni::win::UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Die("cannot create " + tarni::win::Narrow(path));
  std::mt19937 random(seed);
  std::vector<std::uint32_t> block(256 * 1024);
  for (std::uint64_t done = 0; done < size;) {
    for (auto& word : block) word = random();
    const DWORD chunk = static_cast<DWORD>(std::min<std::uint64_t>(size - done, block.size() * 4));
    DWORD written = 0;
    if (!WriteFile(file.get(), block.data(), chunk, &written, nullptr) || written != chunk) Die("cannot write");
    done += chunk;
  }
  FlushFileBuffers(file.get());
}

// Flushes the file to disk and deletes it, outside any timing.
void FlushAndDelete(const std::wstring& path) {
  {
    tarni::win::UniqueHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) FlushFileBuffers(file.get());
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(path.c_str());
}

// The routine's loop (open, read/write whole file, close) at a given buffer size.
void LoopCopy(const std::wstring& source, const std::wstring& destination, std::size_t bufferSize) {
  tarni::win::UniqueHandle in(
      CreateFileW(source.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  tarni::win::UniqueHandle out(CreateFileW(destination.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in || !out) Die("cannot open for the loop copy");
  std::vector<char> buffer(bufferSize);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) Die("read");
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(out.get(), buffer.data(), got, &put, nullptr) || put != got) Die("write");
  }
}

struct File {
  std::wstring name;
  std::uint64_t size;
};

template <typename Copy>
double TimeCopies(const std::vector<std::wstring>& sources, const std::wstring& into, Copy copy) {
  std::vector<std::wstring> targets;
  for (const auto& source : sources) targets.push_back(into + source.substr(source.find_last_of(L'\\')));
  const double t0 = NowMs();
  for (std::size_t i = 0; i < sources.size(); ++i) copy(sources[i], targets[i]);
  const double elapsed = NowMs() - t0;
  for (const auto& target : targets) FlushAndDelete(target);
  return elapsed;
}

void CopyWithCopyFileW(const std::wstring& from, const std::wstring& to) {
  if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) Die("CopyFileW");
}

void CopyWithCopyFileWAndFlush(const std::wstring& from, const std::wstring& to) {
  CopyWithCopyFileW(from, to);
  tarni::win::UniqueHandle file(
      CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) FlushFileBuffers(file.get());
}

void CopyWithRoutine(const std::wstring& from, const std::wstring& to) {
  // With the digest that the deployment records for the uninstaller.
  tarni::setup::FileDigest written;
  tarni::installer::CopyFileWithTime(from, to, false, &written);
}

double MiBPerSecond(std::uint64_t bytes, double ms) { return ms > 0 ? bytes / 1048576.0 / (ms / 1000.0) : 0; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options(argc, argv);
  const std::wstring scratch = options.Text(L"scratch");
  const int rounds = options.Number(L"rounds", 5);
  const std::uint64_t bigSize = static_cast<std::uint64_t>(options.Number(L"big-mib", 256)) << 20;
  const std::wstring source = scratch + L"\\source", target = scratch + L"\\target";
  CreateDirectoryW(scratch.c_str(), nullptr);
  CreateDirectoryW(source.c_str(), nullptr);
  CreateDirectoryW(target.c_str(), nullptr);

  // The deployment's five files: the viewer as built; the maker's plug-in
  // library, its descriptor and the picture at the sizes of the maker's files
  // (which are outside this system); the handoff file.
  const std::wstring big = source + L"\\big.bin";
  WriteFileOfSize(big, bigSize, 1);
  std::vector<std::wstring> deployment;
  std::uint64_t deploymentBytes = 0;
  {
    const std::wstring viewer = options.Text(L"viewer");
    const std::wstring viewerCopy = source + L"\\Lokamir.exe";
    if (!CopyFileW(viewer.c_str(), viewerCopy.c_str(), FALSE)) Die("cannot copy the viewer");
    WIN32_FILE_ATTRIBUTE_DATA data;
    GetFileAttributesExW(viewerCopy.c_str(), GetFileExInfoStandard, &data);
    const File files[] = {{L"Markolin.dgxpi", 512}, {L"Tarni.bin", 16}, {L"Markolin.dll", 256 * 1024},
                          {L"point_f.png", 4 * 1024}};
    std::uint32_t seed = 2;
    for (const auto& file : files) {
      WriteFileOfSize(source + L"\\" + file.name, file.size, seed++);
      deploymentBytes += file.size;
    }
    deploymentBytes += data.nFileSizeLow;
    for (const wchar_t* name : {L"Markolin.dgxpi", L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe", L"point_f.png"})
      deployment.push_back(source + L"\\" + name);
  }

  Samples bigApi, bigRoutine, bigApiFlush, smallApi, smallRoutine, smallApiFlush, smallLoop;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 3; ++turn) {
      switch ((turn + round) % 3) {
        case 0:
          bigRoutine.Add(MiBPerSecond(bigSize, TimeCopies({big}, target, CopyWithRoutine)));
          smallRoutine.Add(TimeCopies(deployment, target, CopyWithRoutine));
          break;
        case 1:
          bigApiFlush.Add(MiBPerSecond(bigSize, TimeCopies({big}, target, CopyWithCopyFileWAndFlush)));
          smallApiFlush.Add(TimeCopies(deployment, target, CopyWithCopyFileWAndFlush));
          break;
        default:
          bigApi.Add(MiBPerSecond(bigSize, TimeCopies({big}, target, CopyWithCopyFileW)));
          smallApi.Add(TimeCopies(deployment, target, CopyWithCopyFileW));
          break;
      }
    }
    smallLoop.Add(TimeCopies(deployment, target, [](const std::wstring& f, const std::wstring& t) {
      LoopCopy(f, t, 64 << 10);
    }));
  }

  // The digest alone: the system's SHA-256 over the large file's size in
  // 64 KiB pieces (the routine's), from memory.
  Samples digestOnly;
  {
    std::vector<char> piece(64 << 10);
    std::mt19937 random(3);
    for (char& c : piece) c = static_cast<char>(random());
    tarni::win::Sha256 hash;
    for (int round = 0; round < rounds; ++round) {
      const double t0 = NowMs();
      for (std::uint64_t done = 0; done < bigSize; done += piece.size()) hash.Update(piece.data(), piece.size());
      hash.FinishHex();
      digestOnly.Add(MiBPerSecond(bigSize, NowMs() - t0));
    }
  }

  // The loop at several buffer sizes against CopyFileW, in alternating
  // order; more rounds, as the differences are small against the noise.
  const std::size_t sizes[] = {16 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20};
  const int sweepRounds = std::max(rounds, 7);
  std::vector<Samples> loop(std::size(sizes));
  Samples loopApi;
  for (int round = 0; round < sweepRounds; ++round) {
    loopApi.Add(MiBPerSecond(bigSize, TimeCopies({big}, target, CopyWithCopyFileW)));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
      const std::size_t k = round % 2 ? std::size(sizes) - 1 - i : i;
      loop[k].Add(MiBPerSecond(bigSize, TimeCopies({big}, target, [&](const std::wstring& f, const std::wstring& t) {
                                 LoopCopy(f, t, sizes[k]);
                               })));
    }
  }

  std::printf("== Copy throughput (%d rounds; MiB/s, higher is better)\n", rounds);
  const std::string bigName = std::to_string(bigSize >> 20) + " MiB file, copy routine";
  PrintFigure(bigName.c_str(), bigRoutine, "CopyFileW + flush", bigApiFlush, "MiB/s", {Goal::kRatioAtLeast, 0.95});
  PrintFigure("  (reference) copy routine", bigRoutine, "CopyFileW", bigApi, "MiB/s");
  PrintFigure("  (reference) system SHA-256 alone", digestOnly, "CopyFileW + flush", bigApiFlush, "MiB/s");
  std::printf("== Deployment's five files (%llu bytes; ms for all five, lower is better)\n",
              static_cast<unsigned long long>(deploymentBytes));
  PrintFigure("five files, copy routine", smallRoutine, "CopyFileW + flush", smallApiFlush, "ms");
  {
    // Throughput ratio is the inverse of the time ratio.
    const double ratio = smallRoutine.Median() > 0 ? smallApiFlush.Median() / smallRoutine.Median() : 0;
    std::printf("%-34s %.3f   goal >= 0.95: %s\n", "  throughput ratio", ratio, Verdict(ratio >= 0.95));
  }
  PrintFigure("  (reference) CopyFileW alone", smallApi, "CopyFileW + flush", smallApiFlush, "ms");
  PrintFigure("  (reference) bare 64 KiB loop", smallLoop, "CopyFileW + flush", smallApiFlush, "ms");
  {
    // What the routine does per file beyond the bare loop, timed alone.
    const std::wstring probe = deployment.back();
    constexpr int kRepeats = 200;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    double t0 = NowMs();
    for (int i = 0; i < kRepeats; ++i) {
      FILETIME local, rounded, back;
      WORD date = 0, time = 0;
      FileTimeToLocalFileTime(&now, &local);
      FileTimeToDosDateTime(&local, &date, &time);
      DosDateTimeToFileTime(date, time, &rounded);
      LocalFileTimeToFileTime(&rounded, &back);
    }
    PrintValue("  per file: time to DOS precision", (NowMs() - t0) / kRepeats, "ms");
    t0 = NowMs();
    for (int i = 0; i < kRepeats; ++i) {
      const DWORD attributes = GetFileAttributesW(probe.c_str());
      SetFileAttributesW(probe.c_str(), attributes);
    }
    PrintValue("  per file: attributes read and set", (NowMs() - t0) / kRepeats, "ms");
  }
  std::printf("== Buffer size of the read/write loop (%llu MiB file; MiB/s)\n",
              static_cast<unsigned long long>(bigSize >> 20));
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const std::string name = "loop, " + std::to_string(sizes[i] >> 10) + " KiB buffer";
    PrintFigure(name.c_str(), loop[i], "CopyFileW", loopApi, "MiB/s");
  }

  for (const auto& file : deployment) DeleteFileW(file.c_str());
  DeleteFileW(big.c_str());
  RemoveDirectoryW(source.c_str());
  RemoveDirectoryW(target.c_str());
  return 0;
}
