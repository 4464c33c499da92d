/*
 * Checks NUFileIO, which reads and writes the name=value records of an NUioObjList to its file. A
 * value's later lines are written as tab-started continuation lines, and comments and blank lines
 * are skipped on reading. Every read, write and delete takes a lock on a ".lk" file beside the
 * record, retrying while another process holds it; the lock can be kept across calls for a
 * read-modify-write cycle. The fixture sends the error log into a temporary directory so tests can
 * look for the logged messages. LockHolder forks a child that holds the lock over pipes, to test
 * contention from another process.
 */
#include "nu/NUFileIO.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FileMode.h"
#include "TempDir.h"
#include "nu/NUErrorLog.h"
#include "nu/NUStatus.h"
#include "nu/NUioObjList.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

bool Exists(const std::string& path) {
  struct stat status {};
  // Any type of entry counts, directories included.
  return stat(path.c_str(), &status) == 0;
}

Pairs PairsOf(const NUioObj& record) {
  // Walks entries from index 0 until GetEntry stops returning kNUOk, keeping their order and any
  // duplicate names.
  Pairs pairs;
  const char* name = nullptr;
  const char* value = nullptr;
  for (int i = 0; record.GetEntry(i, &name, &value) == kNUOk; ++i) pairs.emplace_back(name, value);
  return pairs;
}

// Shows control characters, so that a failing case prints readably.
std::string Show(const Pairs& pairs) {
  std::string shown;
  for (const auto& [name, value] : pairs) {
    shown += "[" + name + "]=[";
    for (char c : value) {
      if (c == '\n') {
        shown += "\\n";
      } else if (c == '\t') {
        shown += "\\t";
      } else if (c == '\r') {
        shown += "\\r";
      } else {
        shown += c;
      }
    }
    // Long values get their length appended, so two values that differ only in length still show
    // as different.
    if (value.size() > 40) shown += "...(" + std::to_string(value.size()) + ")";
    shown += "] ";
  }
  // Capped at 400 characters to keep failure output short.
  return shown.size() > 400 ? shown.substr(0, 400) : shown;
}

// A record object over a given path.
class PathRecord : public NUioObjList {
 public:
  // A path that SetFilePath rejects fails the test right where the record is made.
  explicit PathRecord(const std::string& path) { EXPECT_EQ(SetFilePath(path.c_str()), kNUOk); }
};

class NUFileIOTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test logs into its own directory, so the log checks see only that test's messages.
    log_ = dir_.File("error.log");
    NUSetErrorLogFile(log_.c_str());
  }
  // Clears the log path after each test, so no later code writes into a removed directory.
  void TearDown() override { NUSetErrorLogFile(""); }

  // Reads `content` as a record file.
  Pairs Parse(const std::string& content, bool keep_hash) {
    qvotest::WriteFile(dir_.File("parsed"), content);
    PathRecord record(dir_.File("parsed"));
    NUFileIO io;
    // Judging from the other tests, the second argument reads even when the lock is busy, the
    // third keeps the lock after the read, and the fourth keeps tab-hash text in values.
    EXPECT_EQ(io.Read(record, false, false, keep_hash), kNUOk);
    return PairsOf(record);
  }

  qvotest::TempDir dir_;
  std::string log_;
};

TEST_F(NUFileIOTest, WrittenPairsReadBackAndKeepTheFileFormat) {
  std::string long_value;
  // The long value is 700 × 3 + 3 = 2103 characters with tabs inside, longer than the
  // 2047-character first piece in which a line is read.
  for (int i = 0; i < 700; ++i) long_value += (i % 3 == 0) ? "ab\t" : "cd ";
  long_value += "end";
  struct Case {
    const char* label;
    Pairs written;
    Pairs read;        // empty: the same as written
    const char* file;  // null: not checked
  };
  // Each line feed in a value is written as a line feed followed by a tab, and a CR before a line
  // feed is dropped. A continuation that itself starts with a tab keeps that tab after the added
  // one, and a continuation starting with '#' is still read back as part of the value.
  const Case cases[] = {
      {"pairs in order, duplicates kept",
       {{"a", "1"}, {"b", "2"}, {"a", "3"}},
       {},
       "a=1\nb=2\na=3\n"},
      {"two-line value", {{"v", "line1\nline2"}}, {}, "v=line1\n\tline2\n"},
      {"CR before LF dropped", {{"v", "a\r\nb"}}, {{"v", "a\nb"}}, "v=a\n\tb\n"},
      {"empty lines inside", {{"v", "a\n\n\nb"}}, {}, "v=a\n\t\n\t\n\tb\n"},
      {"continuation starting with #", {{"v", "x\n# not a comment"}}, {}, nullptr},
      {"continuation starting with a tab", {{"v", "x\n\ty"}}, {}, "v=x\n\t\ty\n"},
      {"empty value and empty name", {{"e", ""}, {"", "v"}}, {}, "e=\n=v\n"},
      {"separator inside the value", {{"q", "a=b"}}, {}, nullptr},
      {"tab and hash inside a value with keep-hash", {{"h", "a\t#b"}}, {}, nullptr},
      {"long value", {{"long", long_value}, {"next", "x"}}, {}, nullptr},
      {"long multi-line value", {{"m", long_value + "\n" + long_value}}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PathRecord record(dir_.File("roundtrip"));
    for (const auto& [name, value] : c.written) {
      ASSERT_EQ(record.SetLine(name.c_str(), value.c_str()), kNUOk);
    }
    NUFileIO io;
    ASSERT_EQ(io.Write(record, false, false), kNUOk);
    if (c.file != nullptr) {
      EXPECT_EQ(qvotest::ReadFile(dir_.File("roundtrip")), c.file);
    }
    // A successful write leaves no ".bk" file behind.
    EXPECT_FALSE(Exists(dir_.File("roundtrip.bk")));
    PathRecord back(dir_.File("roundtrip"));
    ASSERT_EQ(io.Read(back, false, false, true), kNUOk);
    // An empty read list means the value must come back exactly as written.
    const Pairs& expected = c.read.empty() ? c.written : c.read;
    // The Show comparison gives a readable diff first; the exact comparison catches what Show
    // truncates.
    EXPECT_EQ(Show(PairsOf(back)), Show(expected));
    EXPECT_EQ(PairsOf(back), expected);
  }
}

TEST_F(NUFileIOTest, ParsesCommentsBlanksAndOddLines) {
  // The separator sits past the 2047-character first piece, so the reader finds no separator and
  // ignores the whole line.
  std::string long_name(3000, 'n');
  std::string long_line_value(4000, 'v');
  long_line_value[2046] = ' ';  // a blank where the first piece ends stays in the value
  struct Case {
    const char* label;
    std::string content;
    bool keep_hash;
    Pairs expected;
  };
  // Worked example: "n \t= v  \t\r\n" loses the blanks after the name and the blanks and CR after
  // the value, but keeps the blank before it, giving " v". A '#' after a blank before the
  // separator drops the line, and a tab-'#' ends the value unless keep-hash is set.
  const Case cases[] = {
      {"empty file", "", false, {}},
      {"comment line", "# n=v\nn=v\n", false, {{"n", "v"}}},
      {"hash after a blank before the separator", "a #x=1\nb\t#y=2\n #z=3\n", false, {}},
      {"hash inside a name", "a#x=1\n", false, {{"a#x", "1"}}},
      {"tab hash ends a value", "n=v\t# note\n", false, {{"n", "v"}}},
      {"tab hash kept with keep-hash", "n=v\t# note\n", true, {{"n", "v\t# note"}}},
      {"blank hash stays in a value", "n=v #x\n", false, {{"n", "v #x"}}},
      {"trailing blanks removed, leading kept", "n \t= v  \t\r\n", false, {{"n", " v"}}},
      {"lines without separator ignored", "noseparator\n\nn=v\n", false, {{"n", "v"}}},
      {"continuation without a previous pair", "\tlost\nn=v\n", false, {{"n", "v"}}},
      {"continuation after comment goes to the pair before it",
       "a=1\n#c\n\tmore\n",
       false,
       {{"a", "1\nmore"}}},
      {"CR LF file", "a=1\r\nb=2\r\n\tx\r\n", false, {{"a", "1"}, {"b", "2\nx"}}},
      {"no line feed at the end", "n=v", false, {{"n", "v"}}},
      {"first separator splits", "n=a=b\n", false, {{"n", "a=b"}}},
      {"zero byte ends a value",
       std::string("n=a") + '\0' + "b\nm=c\n",
       false,
       {{"n", "a"}, {"m", "c"}}},
      {"separator beyond the first piece: line ignored whole",
       "p=1\n" + long_name + "=tail\n",
       false,
       {{"p", "1"}}},
      {"line longer than a piece", "n=" + long_line_value + "\n", false, {{"n", long_line_value}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Pairs parsed = Parse(c.content, c.keep_hash);
    EXPECT_EQ(Show(parsed), Show(c.expected));
    EXPECT_EQ(parsed, c.expected);
  }
}

TEST_F(NUFileIOTest, OtherSeparator) {
  qvotest::WriteFile(dir_.File("tabbed"), "a\t1\nb=2\n");
  PathRecord record(dir_.File("tabbed"));
  NUFileIO io;
  // With a tab separator, "b=2" has no separator and is dropped, so rewriting leaves only "a\t1".
  io.SetSeparator('\t');
  ASSERT_EQ(io.Read(record, false, false, false), kNUOk);
  EXPECT_EQ(PairsOf(record), (Pairs{{"a", "1"}}));
  ASSERT_EQ(io.Write(record, false, false), kNUOk);
  EXPECT_EQ(qvotest::ReadFile(dir_.File("tabbed")), "a\t1\n");
}

// Records the calls the reader makes, to show how a line's pieces arrive.
class RecordingList : public NUioObjList {
 public:
  // Records each raw line. Returning 1 skips the line, and -99 stops the read and becomes Read's
  // result.
  int BeginLine(const char* line) override {
    lines.emplace_back(line);
    if (std::string(line) == "skip=1") return 1;
    if (std::string(line) == "stop=1") return -99;
    return kNUOk;
  }
  // Records the length of each value handed in. Only a line's first piece arrives here, though the
  // stored value is complete.
  int SetLine(const char* name, const char* value) override {
    set_lengths.push_back(strlen(value));
    return NUioObjList::SetLine(name, value);
  }
  std::vector<std::string> lines;
  std::vector<size_t> set_lengths;
};

TEST_F(NUFileIOTest, HooksSeeRawLinesAndFirstPieces) {
  qvotest::WriteFile(dir_.File("hooks"),
                     "a=1\nskip=1\nlong=" + std::string(3000, 'x') + "\nstop=1\nlate=1\n");
  RecordingList record;
  ASSERT_EQ(record.SetFilePath(dir_.File("hooks").c_str()), kNUOk);
  NUFileIO io;
  EXPECT_EQ(io.Read(record, false, false, false), -99);
  EXPECT_EQ(record.lines.size(), 4u);  // nothing after the line that stopped the read
  // "a=1" gives 1, and the long line's first 2047-character piece less "long=" gives 2042;
  // "skip=1" never reaches SetLine.
  EXPECT_EQ(record.set_lengths, (std::vector<size_t>{1, 2047 - 5}));
  const char* value = nullptr;
  ASSERT_EQ(record.GetValue("long", &value), kNUOk);
  EXPECT_EQ(strlen(value), 3000u);
  EXPECT_EQ(record.GetValue("skip", &value), kNUErrNotFound);
  // A read stopped by the hook still releases its lock.
  EXPECT_FALSE(io.HoldsLock());
}

TEST_F(NUFileIOTest, ReadStatuses) {
  NUFileIO io;
  NUioObjList no_path;
  EXPECT_EQ(io.Read(no_path, false, false, false), kNUErrNoPath);

  PathRecord missing(dir_.File("missing"));
  // Even with keep-lock set, a missing file gives kNUErrMissing.
  EXPECT_EQ(io.Read(missing, false, true, false), kNUErrMissing);
  EXPECT_FALSE(io.HoldsLock());  // a missing file releases even a kept lock

  PathRecord missing_dir(dir_.File("nodir/file"));
  EXPECT_EQ(io.Read(missing_dir, false, false, false), kNUErrMissing);
  EXPECT_FALSE(Exists(dir_.File("nodir")));  // reading creates no directory

  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0700), 0);
  PathRecord directory(dir_.File("adir"));
  EXPECT_EQ(io.Read(directory, false, false, false), kNUErrNoPath);

  qvotest::WriteFile(dir_.File("plain"), "x=1\n");
  PathRecord under_file(dir_.File("plain/file"));
  // Below a regular file no lock file can be created, so the read fails at the lock and logs the
  // ".lk" path.
  EXPECT_EQ(io.Read(under_file, false, false, false), kNUErrLock);
  EXPECT_NE(qvotest::ReadFile(log_).find("comLockFileWrite:CreateFile errno[20] path[" +
                                         dir_.File("plain/file.lk") + "]\r\n"),
            std::string::npos);

  // Without locking, the plain file reads and no ".lk" appears; the path below a file then fails
  // at opening with kNUErrOpen.
  io.SetNoLock(true);
  PathRecord unlocked(dir_.File("plain"));
  EXPECT_EQ(io.Read(unlocked, false, false, false), kNUOk);
  EXPECT_FALSE(Exists(dir_.File("plain.lk")));
  EXPECT_EQ(io.Read(under_file, false, false, false), kNUErrOpen);
}

TEST_F(NUFileIOTest, WriteStatuses) {
  NUFileIO io;
  PathRecord record(dir_.File("deep/er/file"));
  ASSERT_EQ(record.SetLine("a", "1"), kNUOk);
  ASSERT_EQ(io.Write(record, false, false), kNUOk);  // missing directories are made
  struct stat status {};
  ASSERT_EQ(stat(dir_.File("deep/er").c_str(), &status), 0);
  // Each directory created for the record gets mode 0700.
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(qvotest::ReadFile(dir_.File("deep/er/file")), "a=1\n");

  // The third argument of Write asks for a new file. On an existing one it gives kNUErrExists and
  // keeps no lock.
  EXPECT_EQ(io.Write(record, false, true), kNUErrExists);  // create-new on an existing file
  EXPECT_FALSE(io.HoldsLock());
  PathRecord fresh(dir_.File("fresh"));
  EXPECT_EQ(io.Write(fresh, false, true), kNUOk);
  // A new record with no lines writes an empty file.
  EXPECT_EQ(qvotest::ReadFile(dir_.File("fresh")), "");

  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0700), 0);
  PathRecord directory(dir_.File("adir"));
  EXPECT_EQ(io.Write(directory, false, false), kNUErrNoPath);

  // A name with a line feed would forge a record; the file keeps its old content.
  PathRecord forged(dir_.File("deep/er/file"));
  ASSERT_EQ(forged.SetLine("sv_x\ninjected", "1"), kNUOk);
  EXPECT_EQ(io.Write(forged, false, false), kNUErrWrite);
  EXPECT_EQ(qvotest::ReadFile(dir_.File("deep/er/file")), "a=1\n");

  // A directory at the ".bk" name makes the write fail with kNUErrWrite.
  ASSERT_EQ(mkdir(dir_.File("blocked.bk").c_str(), 0700), 0);
  PathRecord blocked(dir_.File("blocked"));
  EXPECT_EQ(io.Write(blocked, false, false), kNUErrWrite);

  qvotest::WriteFile(dir_.File("plain"), "");
  PathRecord under_file(dir_.File("plain/file"));
  // Writing and locking below a regular file both give kNUErrLockWrite.
  EXPECT_EQ(io.Write(under_file, false, false), kNUErrLockWrite);
  EXPECT_EQ(io.Lock(under_file), kNUErrLockWrite);
}

// Record files hold users' data: the file, its lock file and the directories made for them
// are the owner's alone, under a umask that would open them to others or close them to the
// owner.
TEST_F(NUFileIOTest, FilesAndDirectoriesArePrivateWhateverTheUmask) {
  using qvotest::FileMode;
  // Masks 0000 and 0022 would leave the files readable by others, and 0277 would take the owner's
  // write permission on files; the modes must come out 0700 and 0600 either way.
  for (mode_t mask : {0000, 0022, 0277}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    qvotest::ScopedUmask scoped(mask);
    std::string made = dir_.File("made" + std::to_string(mask));
    PathRecord record(made + "/sub/file");
    ASSERT_EQ(record.SetLine("a", "1"), kNUOk);
    NUFileIO io;
    ASSERT_EQ(io.Write(record, false, false), kNUOk);
    EXPECT_EQ(FileMode(made), 0700);
    EXPECT_EQ(FileMode(made + "/sub"), 0700);
    EXPECT_EQ(FileMode(made + "/sub/file"), 0600);
    EXPECT_EQ(FileMode(made + "/sub/file.lk"), 0600);
  }

  // A file and lock file left open to others (an older version) are closed at the next write.
  qvotest::ScopedUmask loose(0);
  std::string old = dir_.File("old");
  qvotest::WriteFile(old, "a=1\n");
  qvotest::WriteFile(old + ".lk", "");
  ASSERT_EQ(chmod(old.c_str(), 0666), 0);
  ASSERT_EQ(chmod((old + ".lk").c_str(), 0666), 0);
  PathRecord record(old);
  NUFileIO io;
  // The read keeps the lock, so the following write uses it and sets both modes to 0600.
  ASSERT_EQ(io.Read(record, false, true, false), kNUOk);
  ASSERT_EQ(io.Write(record, false, false), kNUOk);
  EXPECT_EQ(FileMode(old), 0600);
  EXPECT_EQ(FileMode(old + ".lk"), 0600);
}

TEST_F(NUFileIOTest, DeleteStatusesAndLockFile) {
  NUFileIO io;
  PathRecord missing(dir_.File("missing"));
  EXPECT_EQ(io.Delete(missing, false, false), kNUErrMissing);
  PathRecord missing_dir(dir_.File("nodir/file"));
  EXPECT_EQ(io.Delete(missing_dir, false, true), kNUErrMissing);
  EXPECT_FALSE(Exists(dir_.File("nodir")));
  ASSERT_EQ(mkdir(dir_.File("adir").c_str(), 0700), 0);
  PathRecord directory(dir_.File("adir"));
  EXPECT_EQ(io.Delete(directory, false, false), kNUErrNoPath);

  qvotest::WriteFile(dir_.File("file"), "a=1\n");
  PathRecord record(dir_.File("file"));
  // The second argument keeps the lock: the file goes, but the lock stays held and ".lk" remains.
  EXPECT_EQ(io.Delete(record, true, false), kNUOk);
  EXPECT_FALSE(Exists(dir_.File("file")));
  EXPECT_TRUE(io.HoldsLock());
  EXPECT_TRUE(Exists(dir_.File("file.lk")));

  qvotest::WriteFile(dir_.File("file"), "a=1\n");
  // The third argument also removes the lock file and releases the lock.
  EXPECT_EQ(io.Delete(record, true, true), kNUOk);
  EXPECT_FALSE(Exists(dir_.File("file")));
  EXPECT_FALSE(Exists(dir_.File("file.lk")));
  EXPECT_FALSE(io.HoldsLock());
}

// A child process that takes the lock of a record file and holds it until released or
// killed.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    // The child answers 'y' or 'n' on ready once it has tried to lock, then holds the lock until
    // reading hold sees end-of-file.
    int ready[2];
    int hold[2];
    // If a pipe cannot be made, pid_ stays -1 and locked_ false, and Stop does nothing.
    if (pipe(ready) != 0 || pipe(hold) != 0) return;
    // If fork fails, the parent closes ready's write end, so its read returns 0 and locked_ stays
    // false.
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(hold[1]);
      NUioObjList record;
      NUFileIO io;
      char answer =
          record.SetFilePath(path.c_str()) == kNUOk && io.Lock(record) == kNUOk ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1) _exit(1);
      // The read ends when the parent closes hold_ or the child is killed.
      while (read(hold[0], &answer, 1) > 0) {
      }
      // _exit ends the child without running the test framework's exit handlers.
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    hold_ = hold[1];
    char answer = 'n';
    // Blocks until the child has answered, so the lock is held before the test goes on.
    locked_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  // Kills the child if a test ends without stopping it, so no lock outlives the test.
  ~LockHolder() { Stop(SIGKILL); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool locked() const { return locked_; }
  // Lets the child end normally (0) or kills it (SIGKILL) and waits for it.
  void Stop(int signal) {
    if (pid_ <= 0) return;
    // With 0 no signal is sent; closing hold_ lets the child leave its read loop and exit by
    // itself.
    if (signal != 0) kill(pid_, signal);
    close(hold_);
    // Waiting reaps the child, so its lock is gone once Stop returns.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool locked_ = false;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(NUFileIOTest, LockHeldByAnotherProcessExcludesReadAndWrite) {
  qvotest::WriteFile(dir_.File("shared"), "a=1\n");
  LockHolder holder(dir_.File("shared"));
  ASSERT_TRUE(holder.locked());

  NUFileIO io;
  // With 100 ms between tries, three attempts take at least 0.2 s before kNUErrLockBusy.
  io.SetRetryIntervalMs(100);
  PathRecord record(dir_.File("shared"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(io.Write(record, false, false), kNUErrLockBusy);
  EXPECT_GE(SecondsSince(start), 0.2);  // three attempts, two pauses
  EXPECT_EQ(io.Read(record, false, false, false), kNUErrLockBusy);
  EXPECT_EQ(io.Delete(record, false, false), kNUErrLockBusy);
  EXPECT_EQ(qvotest::ReadFile(dir_.File("shared")), "a=1\n");
  EXPECT_NE(qvotest::ReadFile(log_).find("comLockFileWrite:CreateFile roopend errno[11] path[" +
                                         dir_.File("shared.lk") + "]\r\n"),
            std::string::npos);

  // With tolerate-busy one attempt is made and the file is read anyway.
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(io.Read(record, true, false, false), kNUErrReadUnlocked);
  // A single attempt means no pause is taken.
  EXPECT_LT(SecondsSince(start), 0.1);
  EXPECT_EQ(PairsOf(record), (Pairs{{"a", "1"}}));

  // Lets the child exit, which frees its lock for the next write.
  holder.Stop(0);
  EXPECT_EQ(io.Write(record, false, false), kNUOk);
}

TEST_F(NUFileIOTest, DefaultRetriesWaitThreeAttemptsTwoSecondsApart) {
  LockHolder holder(dir_.File("shared"));
  ASSERT_TRUE(holder.locked());
  NUFileIO io;
  PathRecord record(dir_.File("shared"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(io.Read(record, false, false, false), kNUErrLockBusy);
  double waited = SecondsSince(start);
  // The default is three attempts with two pauses of two seconds each, so at least 4 s pass; the
  // upper limit allows for slow machines.
  EXPECT_GE(waited, 4.0);
  EXPECT_LT(waited, 5.5);
}

TEST_F(NUFileIOTest, LockOfAKilledProcessIsFreeAtOnce) {
  LockHolder holder(dir_.File("shared"));
  ASSERT_TRUE(holder.locked());
  holder.Stop(SIGKILL);
  // The process ending frees the lock even though its ".lk" file remains.
  EXPECT_TRUE(Exists(dir_.File("shared.lk")));  // the file stays, the lock does not

  NUFileIO io;
  // One attempt only, so success shows the lock is free at once.
  io.SetRetryCount(1);
  PathRecord record(dir_.File("shared"));
  ASSERT_EQ(record.SetLine("a", "1"), kNUOk);
  EXPECT_EQ(io.Write(record, false, false), kNUOk);
}

TEST_F(NUFileIOTest, KeptLockCarriesAReadModifyWriteCycle) {
  qvotest::WriteFile(dir_.File("store"), "n=1\n");
  NUFileIO owner;
  NUFileIO other;
  other.SetRetryCount(1);
  PathRecord record(dir_.File("store"));
  PathRecord competitor(dir_.File("store"));

  // The third argument keeps the lock, which makes the competitor's write busy while a
  // tolerate-busy read still succeeds.
  ASSERT_EQ(owner.Read(record, false, true, false), kNUOk);
  EXPECT_TRUE(owner.HoldsLock());
  EXPECT_EQ(other.Write(competitor, false, false), kNUErrLockBusy);
  EXPECT_EQ(other.Read(competitor, true, false, false), kNUErrReadUnlocked);

  ASSERT_EQ(record.SetValue("n", "2"), kNUOk);
  ASSERT_EQ(owner.Write(record, false, false), kNUOk);  // uses the held lock, then frees it
  EXPECT_FALSE(owner.HoldsLock());
  EXPECT_EQ(qvotest::ReadFile(dir_.File("store")), "n=2\n");
  // Once the owner's write has freed the lock, the competitor can write.
  EXPECT_EQ(other.Write(competitor, false, false), kNUOk);

  // An operation on another file gives up the lock held on the first.
  ASSERT_EQ(owner.Lock(record), kNUOk);
  PathRecord second(dir_.File("second"));
  ASSERT_EQ(owner.Write(second, true, false), kNUOk);
  // The other object can lock the first file only because the owner's write to "second" gave that
  // lock up.
  EXPECT_EQ(other.Lock(record), kNUOk);
}

}  // namespace
