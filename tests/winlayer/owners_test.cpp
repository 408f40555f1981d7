// The owner template and the owners made from it: each resource is freed
// exactly once, by whoever holds it last; a value that is no resource (null,
// INVALID_HANDLE_VALUE) is never kept nor freed; a control's state lives
// exactly as long as the control.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <utility>
#include <vector>

#include "tarni/win/gdi.h"
#include "tarni/win/handles.h"
#include "tarni/win/subclass.h"

namespace {

using tarni::win::UniqueOwner;

// A resource kind whose frees are recorded: values are small numbers, -1
// is its failure value.
std::vector<int> freed;
// The pointer is never followed: its value is the number itself, so freeing Value(2) appends 2 and
// the tests can compare the order of frees as well as their count.
void RecordFree(int* value) { freed.push_back(static_cast<int>(reinterpret_cast<INT_PTR>(value))); }
bool IsResource(int* value) { return value && value != reinterpret_cast<int*>(-1); }
using Recorded = UniqueOwner<int*, &RecordFree, &IsResource>;
int* Value(INT_PTR n) { return reinterpret_cast<int*>(n); }

// The list of frees is shared by the whole file, so it is emptied before each test; otherwise the
// exact comparisons would depend on which tests ran earlier.
class OwnerTemplate : public ::testing::Test {
 protected:
  void SetUp() override { freed.clear(); }
};

TEST_F(OwnerTemplate, MovesHandTheResourceOnAndFreeItOnce) {
  {
    Recorded a(Value(1));
    Recorded b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(nullptr, a.get());
    EXPECT_EQ(Value(1), b.get());
    Recorded c(Value(2));
    c = std::move(b);  // 2 goes, 1 stays with c
    EXPECT_EQ(std::vector<int>{2}, freed);
    EXPECT_EQ(Value(1), c.get());
    // The reference names c itself, so the next line moves an owner onto itself. An owner that
    // freed its old value before taking the new one would record 1 here and be left with nothing.
    Recorded& alias = c;
    c = std::move(alias);  // onto itself: nothing changes
    EXPECT_EQ(Value(1), c.get());
    EXPECT_EQ(std::vector<int>{2}, freed);
  }
  // At the end of the block a and b are empty and only c still holds something, so a single 1
  // joins the 2 recorded by the assignment.
  EXPECT_EQ((std::vector<int>{2, 1}), freed);
}

TEST_F(OwnerTemplate, ResetPutAndReleaseFreeWhatIsHeldOnly) {
  Recorded owner(Value(3));
  owner.reset(Value(4));
  EXPECT_EQ(std::vector<int>{3}, freed);
  *owner.put() = Value(5);  // put() frees 4 first
  EXPECT_EQ((std::vector<int>{3, 4}), freed);
  EXPECT_EQ(Value(5), owner.get());
  // Releasing hands the value to the caller and empties the owner, so the reset below finds
  // nothing to free.
  EXPECT_EQ(Value(5), owner.release());
  EXPECT_FALSE(owner);
  owner.reset();
  EXPECT_EQ((std::vector<int>{3, 4}), freed);  // 5 was released, not freed
}

TEST_F(OwnerTemplate, FailureValuesAreNeverKeptNorFreed) {
  {
    // The failure value is turned into null on the way in: get() gives nullptr, not -1. The test
    // then tries the other ways in, through put(), a move and reset().
    Recorded made(Value(-1));
    EXPECT_FALSE(made);
    EXPECT_EQ(nullptr, made.get());
    Recorded written;
    *written.put() = Value(-1);  // a failed call writing its failure value
    EXPECT_FALSE(written);
    EXPECT_EQ(nullptr, written.get());
    EXPECT_EQ(nullptr, written.release());
    Recorded moved(std::move(made));
    EXPECT_EQ(nullptr, moved.get());
    moved.reset(Value(-1));
    EXPECT_EQ(nullptr, moved.get());
  }
  // Checked after the block, so that the destructors of all three owners have run too.
  EXPECT_TRUE(freed.empty());
}

// GetHandleInformation fails for a closed handle, which makes it a probe. Windows may give a
// closed handle's number to a new one, so ask before anything else is opened.
bool IsOpenKernelHandle(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(KernelHandles, CreationFailuresAreEmpty) {
  const tarni::win::UniqueHandle invalid(INVALID_HANDLE_VALUE);
  EXPECT_FALSE(invalid);
  EXPECT_EQ(nullptr, invalid.get());
  // CreateFileW and FindFirstFileW report failure as INVALID_HANDLE_VALUE, not null; callers of
  // the owners need to test for one empty value only.
  const tarni::win::UniqueHandle missing(CreateFileW(L"C:\\no such folder\\no such file", GENERIC_READ, 0,
                                                     nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(missing);
  EXPECT_EQ(nullptr, missing.get());
  WIN32_FIND_DATAW data;
  const tarni::win::UniqueFind search(FindFirstFileW(L"C:\\no such folder\\*", &data));
  EXPECT_FALSE(search);
  EXPECT_EQ(nullptr, search.get());
}

TEST(KernelHandles, TheLastHolderClosesTheHandle) {
  tarni::win::UniqueHandle first(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(first);
  // The raw value is kept aside because the owners are to be asked about it after they have let it
  // go.
  const HANDLE event = first.get();
  tarni::win::UniqueHandle second(std::move(first));
  EXPECT_TRUE(IsOpenKernelHandle(event));
  tarni::win::UniqueHandle third(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HANDLE other = third.get();
  third = std::move(second);
  EXPECT_FALSE(IsOpenKernelHandle(other));
  EXPECT_TRUE(IsOpenKernelHandle(event));
  third.reset();
  EXPECT_FALSE(IsOpenKernelHandle(event));
}

TEST(KernelHandles, AFileSearchIsClosedWithItsOwner) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  WIN32_FIND_DATAW data;
  tarni::win::UniqueFind search(FindFirstFileW((std::wstring(system) + L"\\*").c_str(), &data));
  ASSERT_TRUE(search);
  const HANDLE handle = search.get();
  // Shows that the search still has entries to give, so the failure after the reset comes from the
  // closing and not from reaching the end.
  EXPECT_TRUE(FindNextFileW(handle, &data));
  search.reset();
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(FindNextFileW(handle, &data));
}

TEST(GdiOwners, TheLastHolderDeletesTheObject) {
  tarni::win::Brush first(CreateSolidBrush(RGB(1, 2, 3)));
  tarni::win::Brush second(CreateSolidBrush(RGB(4, 5, 6)));
  const HBRUSH kept = first.get(), replaced = second.get();
  second = std::move(first);
  // GetObjectType gives 0 for a handle that no longer names a GDI object. The brush that second
  // held is deleted by the assignment, the moved one only by the reset.
  EXPECT_EQ(0u, GetObjectType(replaced));
  EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(kept));
  second.reset();
  EXPECT_EQ(0u, GetObjectType(kept));
}

// The two texts come from different allocators: the SID's must go to LocalFree, the GUID's to
// CoTaskMemFree, hence two kinds of owner. Both calls write their pointer through put().
TEST(MemoryOwners, SystemAllocatedMemoryIsReadThroughItsOwner) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinUsersSid, nullptr, sid, &size));
  tarni::win::LocalMemory<wchar_t*> text;
  ASSERT_TRUE(ConvertSidToStringSidW(sid, text.put()));
  EXPECT_STREQ(L"S-1-5-32-545", text.get());
  tarni::win::TaskMemory<wchar_t*> guid;
  ASSERT_EQ(S_OK, StringFromCLSID(GUID{}, guid.put()));
  EXPECT_STREQ(L"{00000000-0000-0000-0000-000000000000}", guid.get());
}

// An object of our own that counts its ends.
struct Counted {
  explicit Counted(int* ends) : ends(ends) {}
  ~Counted() { ++*ends; }
  int* ends;
};

TEST(OwnedObjects, DeletedOnceByTheLastHolder) {
  int ends = 0;
  {
    tarni::win::Owned<Counted> a(new Counted(&ends));
    tarni::win::Owned<Counted> b(std::move(a));
    EXPECT_EQ(nullptr, a.get());
    EXPECT_EQ(0, ends);
  }
  EXPECT_EQ(1, ends);
  tarni::win::Owned<Counted> released(new Counted(&ends));
  // The object passes from one owner to the other without ending, so the count stays at 1 from the
  // first block.
  const tarni::win::Owned<Counted> adopter(released.release());
  EXPECT_EQ(1, ends);
}

// A control's state: counts the messages its procedure saw and its own end.
struct ControlState {
  int* ends;
  int* messages;
  ControlState(int* e, int* m) : ends(e), messages(m) {}
  // The source gives up its counter, so a moved-from temporary ends uncounted. With a plain copy,
  // one state handed to SubclassControl would count several ends.
  ControlState(ControlState&& o) noexcept : ends(std::exchange(o.ends, nullptr)), messages(o.messages) {}
  ~ControlState() {
    if (ends) ++*ends;
  }
};

// Answers one private message itself, with 42 as proof that it was reached; the rest must go on to
// DefSubclassProc or the control would not work.
LRESULT CountingProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, ControlState& state) {
  if (message == WM_APP + 7) {
    ++*state.messages;
    return 42;
  }
  return DefSubclassProc(control, message, wParam, lParam);
}

HWND MakeStatic() {
  return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

TEST(ControlStates, LiveExactlyAsLongAsTheirControl) {
  int ends = 0, messages = 0;
  HWND control = MakeStatic();
  ASSERT_NE(nullptr, control);
  // The extra parentheses keep the macro from splitting its argument at the comma between the
  // template arguments.
  ASSERT_TRUE((tarni::win::SubclassControl<ControlState, CountingProc>(control, ControlState(&ends, &messages))));
  EXPECT_EQ(42, SendMessageW(control, WM_APP + 7, 0, 0));
  EXPECT_EQ(1, messages);
  EXPECT_EQ(0, ends);
  // DestroyWindow sends its messages before it returns, so the end can be checked at once.
  DestroyWindow(control);
  EXPECT_EQ(1, ends);
}

TEST(ControlStates, AStateTheSystemRefusesIsFreedAtOnce) {
  int ends = 0, messages = 0;
  // There is no window to attach to, so no later message could free the state. Exactly 1 rules out
  // both a leak and a second free.
  EXPECT_FALSE((tarni::win::SubclassControl<ControlState, CountingProc>(nullptr, ControlState(&ends, &messages))));
  EXPECT_EQ(1, ends);
}

}  // namespace
