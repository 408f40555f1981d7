// Points of the viewer's start that the start benchmark times, phase by
// phase, in a build of its own (TARNI_START_MARKS, bench/start_marks.cpp).
// In the program as shipped a mark is nothing at all.
#pragma once

namespace tarni::viewer {

#ifdef TARNI_START_MARKS
// Notes the time since the process was created under `name` (a literal).
void StartMark(const char* name);
#else
inline void StartMark(const char*) {}
#endif

}  // namespace tarni::viewer
