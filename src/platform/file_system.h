#pragma once
// The device file system: device paths ("\My Documents\song.mp3", UTF-16, backslashes) resolved
// below a host folder, the device root. Operations follow the Win32 file calls and report Win32
// error numbers through LastError().

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform {

// Win32 error numbers reported by LastError().
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorWriteFault = 29;
inline constexpr uint32_t kErrorReadFault = 30;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorHandleEof = 38;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorDirNotEmpty = 145;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorDirectory = 267;  // not a folder

// The error number of the last failed operation on this thread (GetLastError).
uint32_t LastError();
void SetLastError(uint32_t error);

// 100-nanosecond units since 1601-01-01 UTC.
using FileTime = uint64_t;

inline constexpr uint32_t kAttributeReadOnly = 0x01;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;
// Set in listings for an entry reached through a symbolic link (FILE_ATTRIBUTE_REPARSE_POINT).
inline constexpr uint32_t kAttributeReparsePoint = 0x400;

// The device root: the host folder that stands for the device's "\".
void SetDeviceRoot(const std::filesystem::path& hostFolder);
const std::filesystem::path& DeviceRoot();

// The host path a device path stands for, resolved one name at a time (exact name, else the
// first entry matching without regard to case; a missing last name is kept as given).
// Empty when the path cannot be resolved or would leave the device root.
std::optional<std::filesystem::path> ResolveDevicePath(std::u16string_view devicePath);

// ResolveDevicePath for many paths, most of them in a few folders (a playlist's songs): each
// folder is reached from its parent's listing and listed once, and a name listed there exactly
// as given costs no call.
// Anything else is resolved as ResolveDevicePath does, with the same result.
class DevicePathResolver {
 public:
  DevicePathResolver() = default;
  DevicePathResolver(const DevicePathResolver&) = delete;
  DevicePathResolver& operator=(const DevicePathResolver&) = delete;
  std::optional<std::filesystem::path> Resolve(std::u16string_view devicePath);
  // The host file when `devicePath` names an existing file (not a folder); nullopt otherwise.
  std::optional<std::filesystem::path> ResolveFile(std::u16string_view devicePath);

 private:
  struct Folder {
    std::filesystem::path host;
    bool listed = false;
    std::unordered_set<std::string> names;    // its entries that are no links
    std::unordered_set<std::string> folders;  // those of them that are folders
  };
  // The folder at `path` (with its closing backslash), reached from its parent's listing
  // where it can be; null when it cannot be listed.
  const Folder* FolderOf(std::u16string_view path);
  std::map<std::u16string, Folder, std::less<>> folders_;
  std::map<std::u16string, Folder, std::less<>>::iterator last_ = folders_.end();
};

enum class Access { Read, Write, ReadWrite };
// Share::None takes an exclusive lock: another open of the same file fails with error 32. A
// walk's read-only open (OpenFolder::OpenFile) takes no lock; it is refused only by a
// Share::None hold of this process.
enum class Share { None, Read, ReadWrite };
enum class Disposition { CreateNew, CreateAlways, OpenExisting, OpenAlways, TruncateExisting };
enum class SeekOrigin { Begin, Current, End };
// The operations InjectFileFault can make fail.
// Flush is the flush to disk of a finished temporary file before it replaces the original;
// List the opening of a folder for its listing.
enum class FileOperation {
  Open, Read, Write, Seek, SetEnd, Close, Size, Information, Replace, Flush, List
};

struct FileInformation {
  uint32_t attributes = 0;
  FileTime creationTime = 0;
  FileTime lastAccessTime = 0;
  FileTime lastWriteTime = 0;
  uint64_t size = 0;
};

// An open file (a Win32 file handle). Closed by Close() or, at the latest, by the destructor.
class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return IsOpen(); }

  // ReadFile: reads up to `count` bytes; `bytesRead` 0 with a true result means end of file.
  bool Read(void* buffer, uint32_t count, uint32_t& bytesRead);
  // WriteFile.
  bool Write(const void* data, uint32_t count, uint32_t& bytesWritten);
  // SetFilePointer. `newPosition` receives the position after the move.
  bool Seek(int64_t offset, SeekOrigin origin, uint64_t* newPosition = nullptr);
  uint64_t Position() const { return position_; }
  // GetFileSize.
  bool Size(uint64_t& size) const;
  // GetFileInformationByHandle.
  bool Information(FileInformation& info) const;
  // A file opened for reading only from a walk's folder (OpenFolder::OpenFile) answers Size
  // and Information from the status it took when it was opened: nothing written through it
  // can change them, and a scan asks for them at once.
  // SetEndOfFile: the file ends at the current position.
  bool SetEnd();
  // CloseHandle. False (with LastError) when closing failed; the file is closed either way.
  bool Close();

  const std::u16string& DevicePath() const { return devicePath_; }

 private:
  friend File CreateFile(std::u16string_view, Access, Share, Disposition);
  friend class OpenFolder;
  friend class FileRewrite;
  friend class ReadAheadFolder;
  // Takes the open descriptor `fd`, locked for `share`; false (fd closed) when the lock is refused.
  bool Adopt(int fd, std::u16string_view devicePath, Share share);
  // A walk's read-only open of the entry `name` of the open folder `folder` (no lock).
  static File OpenForWalk(int folder, const char* name);
  // Open, and not struck by an injected fault of `operation` (LastError set otherwise).
  bool Ready(FileOperation operation) const;
  int fd_ = -1;
  uint64_t position_ = 0;
  std::u16string devicePath_;
  bool statusAtOpenKept_ = false;
  FileInformation statusAtOpen_;
  // A Share::None open, known to this process's walks by its device and inode.
  bool heldExclusively_ = false;
  uint64_t heldDevice_ = 0;
  uint64_t heldInode_ = 0;
  void ForgetHold();
};

// CreateFileW. A closed File (and LastError) on failure. An open for writing of a read-only
// file fails with error 5, as on the device, whatever the host's own permissions allow.
File CreateFile(std::u16string_view devicePath, Access access, Share share,
                Disposition disposition);

// How much a listing tells of each entry (after FindFirstFileExW's info levels).
enum class FindInfoLevel {
  Standard,  // attributes, times and size, as FindFirstFileW
  // Names with the folder and link attributes only (times and size 0, no read-only flag):
  // the kind of most entries comes with the folder's own listing, so the entries need not be
  // looked at one by one. The same entries, in the same order, as Standard.
  Basic,
};

struct FindData {
  uint32_t attributes = 0;
  FileTime creationTime = 0;
  FileTime lastAccessTime = 0;
  FileTime lastWriteTime = 0;
  uint64_t size = 0;
  std::u16string name;
  bool IsDirectory() const { return (attributes & kAttributeDirectory) != 0; }
};

// A folder listing (FindFirstFileW / FindNextFileW / FindClose). Entries come sorted by name,
// without "." and "..".
class FindHandle {
 public:
  FindHandle() = default;
  // A moved-from handle is closed.
  FindHandle(FindHandle&& other) noexcept;
  FindHandle& operator=(FindHandle&& other) noexcept;
  bool IsOpen() const { return open_; }
  explicit operator bool() const { return open_; }
  // FindNextFileW: false with LastError 18 when there are no more entries.
  bool Next(FindData& data);
  void Close();

 private:
  friend FindHandle FindFirstFileEx(std::u16string_view, FindInfoLevel, FindData&);
  bool open_ = false;
  std::vector<FindData> entries_;
  size_t next_ = 0;
};

// FindFirstFileW: `pattern` is a folder path followed by a name pattern with * and ?
// ("\My Documents\*.*", "\Music\*.mp3"), matched without regard to case. On success `first`
// holds the first entry. A closed handle (LastError 2, 3 or 18) when nothing matches; a folder
// that exists but cannot be read (no permission) gives a closed handle with LastError 5, never
// an empty listing.
FindHandle FindFirstFile(std::u16string_view pattern, FindData& first);

// FindFirstFileExW: FindFirstFile with the entries' details chosen by `level`.
FindHandle FindFirstFileEx(std::u16string_view pattern, FindInfoLevel level, FindData& first);

// ---- Walks ----------------------------------------------------------------------------------
// A walk over many folders lists each folder once and reaches its entries from the folder's
// open descriptor, so no file costs a resolution of its path from the root.

// A folder's entries as a walk keeps them: the same entries, in the same order, as a basic
// listing of "*.*" (FindFirstFileEx), with the names as the host spells them, all in one
// block of text.
class FolderListing {
 public:
  size_t Count() const { return entries_.size(); }
  // The name as the host spells it (the bytes to open it by), followed in memory by a NUL.
  std::string_view HostName(size_t i) const {
    return std::string_view(names_).substr(entries_[i].nameAt, entries_[i].nameSize);
  }
  // The name as the device shows it (as FindData::name), appended to `out`.
  void AppendName(size_t i, std::u16string& out) const;
  uint32_t Attributes(size_t i) const { return entries_[i].attributes; }
  // The name holds no control character nor backslash and is none of "." and "..".
  bool PlainName(size_t i) const { return entries_[i].plain; }
  bool IsDirectory(size_t i) const { return (Attributes(i) & kAttributeDirectory) != 0; }
  // Listed by the host folder, not made up by the device (the network root and its shares).
  bool HostEntry(size_t i) const { return !entries_[i].virtualEntry; }
  void Clear();

 private:
  friend class OpenFolder;
  struct Entry {
    uint32_t nameAt;
    uint16_t nameSize;
    uint16_t attributes;
    // Listed by the device, not by the host folder (the network root and its shares).
    bool virtualEntry;
    bool ascii;  // the name is plain ASCII: the device name is the host name, unit by unit
    bool plain;  // a host name without control characters (and, as every host name, no backslash)
  };
  std::string names_;  // each name followed by a NUL, so it can be passed to the host as it is
  std::vector<Entry> entries_;
};

// What tells whether an earlier listing of a folder still holds: the folder's identity and
// its modification and status-change times, which every entry added, removed or renamed moves.
struct FolderStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified = 0;  // nanoseconds since 1970
  int64_t changed = 0;
  bool operator==(const FolderStamp&) const = default;
};

// What the host tells of a file without opening it: enough to know it unchanged since.
struct HostFileStatus {
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds since 1970
  int64_t changed = 0;
  uint64_t inode = 0;
  uint64_t device = 0;
  FileTime lastWriteTime = 0;
  bool operator==(const HostFileStatus&) const = default;
};

// A folder held open for a walk. Closed by the destructor.
class OpenFolder {
 public:
  OpenFolder() = default;
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();

  // Opens the folder at `devicePath` (ending in a backslash or not). False with LastError 3
  // when it is missing or no folder, 5 when it exists but cannot be read.
  bool Open(std::u16string_view devicePath);
  // Opens the folder entry `i` of `listing` (this folder's), whose device path is
  // `devicePath`: from this folder's descriptor, never through a link, or by its device path
  // where the entry is the device's own. False as Open. A folder entry is opened only when
  // first needed (Ready, List, OpenFile or FileStatus, its own or a subfolder's), so a walk
  // that takes kept listings by their stamps opens no folder; until then `listing` and this
  // folder must stay as they are, where they are.
  bool OpenSubfolder(const FolderListing& listing, size_t i, std::u16string_view devicePath,
                     OpenFolder& subfolder) const;
  // Opens a folder whose opening OpenSubfolder put off. False (LastError set) when it cannot
  // be opened; true for any other folder.
  bool Ready() const;
  // Lists the folder into `listing`. False (LastError set) when it cannot be read.
  bool List(FolderListing& listing) const;
  // The folder's stamp; none for a folder the device makes up (the network root), and for an
  // entry not yet opened that is no longer a folder. A folder not yet opened is looked at by
  // its names from the nearest open folder above it: a link met on the way may lead elsewhere,
  // but then the stamp (which holds the folder's identity) is not the one kept for it.
  std::optional<FolderStamp> Stamp() const;
  // Opens the file entry `i` of `listing` for reading, as CreateFile with Access::Read and
  // Disposition::OpenExisting would; the File carries no device path.
  File OpenFile(const FolderListing& listing, size_t i, std::u16string_view devicePath,
                Share share) const;
  // The status of the file entry `i` without opening it; false for an entry reached through a
  // link or the device's own, and when the host cannot tell.
  bool FileStatus(const FolderListing& listing, size_t i, HostFileStatus& status) const;

 private:
  // The stamp of a folder not yet opened, by its names below the nearest open folder above.
  std::optional<FolderStamp> StampByNames() const;
  // This folder's path below the nearest open folder above (`anchor`), names joined by '/';
  // false when it is longer than a host path can be.
  static constexpr size_t kHostPathBytes = 4096;  // PATH_MAX
  bool PathByNames(char (&path)[kHostPathBytes], int& anchor) const;

  friend class ReadAheadFolder;
  mutable int fd_ = -1;
  // A subfolder not yet opened: its parent (open or not) and its name there (NUL-ended, in
  // the parent's listing).
  const OpenFolder* parent_ = nullptr;
  const char* name_ = nullptr;
  bool networkRoot_ = false;
  bool deviceRoot_ = false;
  std::u16string devicePath_;  // without its closing backslash
};

// A folder below a walk's open folder, reached by its host names for the I/O pool, which
// opens and looks at the files a walk will come to before the walk is there. Made on the
// program thread; opened by the first thread that asks, and then used by any, several at once.
// Nothing here is struck by injected faults: the pool is not used while faults wait.
class ReadAheadFolder {
 public:
  // `relative`: the host names below `base` joined by '/' ("" for `base` itself). `base` must
  // be open (Ready) and outlive this.
  ReadAheadFolder(const OpenFolder& base, std::string relative);
  ReadAheadFolder(const ReadAheadFolder&) = delete;
  ReadAheadFolder& operator=(const ReadAheadFolder&) = delete;
  ~ReadAheadFolder();

  // As OpenFolder::OpenFile with Share::Read for the file `name` in this folder: a regular
  // file, not through a link, refused when this process holds it with Share::None. A closed
  // File when any of that fails (or the folder cannot be reached without links).
  File OpenFile(const char* name);
  // As OpenFolder::FileStatus.
  bool FileStatus(const char* name, HostFileStatus& status);
  // The folder's identity once opened (device, inode); false when it could not be.
  bool Identity(uint64_t& device, uint64_t& inode);

 private:
  int Descriptor();
  const OpenFolder& base_;
  std::string relative_;
  std::atomic<int> fd_{-2};  // -2: not yet tried, -1: cannot be had
  std::atomic<uint64_t> device_{0};
  std::atomic<uint64_t> inode_{0};
};

bool DeleteFile(std::u16string_view devicePath);
// MoveFileW: fails with 183 when the target exists.
bool MoveFile(std::u16string_view from, std::u16string_view to);
// Replaces `target` by `source` in one step (rename over); used to put a fully written
// temporary file in place of the original. `source` is flushed to disk first: when that
// fails, nothing is replaced.
bool ReplaceFileWith(std::u16string_view source, std::u16string_view target);
bool CreateDirectory(std::u16string_view devicePath);
bool RemoveDirectory(std::u16string_view devicePath);
// GetFileAttributesW: nullopt (and LastError) when the path does not exist.
std::optional<uint32_t> GetFileAttributes(std::u16string_view devicePath);
// A name for a temporary file in the same folder as `devicePath` that does not exist yet:
// ".marrowtune-<writer's process id, 8 hex digits>-<its start time, 16 hex digits>-<8 random
// hex digits>.tmp", kTemporaryNameLength characters whatever the file's name, so a file of any
// name can be rewritten. The writer named, the next run that meets the file can tell whether
// anyone still writes it.
inline constexpr size_t kTemporaryNameLength = 50;
std::u16string TemporaryPathBeside(std::u16string_view devicePath);

// Removes the temporary files of our rewrites in the host folder `folder` whose writer has
// ended (a killed run): only ours, only when no open holds them. Every rewrite does this in its
// folder, and every folder listing for the entries it meets.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder);

// Writes `bytes` as the host file `hostPath` (outside the device root: a copy for a host
// program), through a temporary file beside it renamed into place when complete, so a failed
// write leaves what was there. A link is written through to its target; a device or a pipe
// is written in place (the copy is meant for whatever reads there). False with LastError on
// failure.
bool WriteHostFile(const std::filesystem::path& hostPath, std::string_view bytes);

// What a host rewrite does with a target that is no plain file (a device, a pipe).
enum class SpecialTarget { Refuse, WriteInPlace };

// A host file (outside the device root) written anew in pieces: to a temporary file beside
// it, flushed to disk and renamed into place by Commit; until then, and on any failure, the
// file stays as it was. A link is rewritten at its target and stays a link; a read-only file
// is refused (error 5). The destructor abandons an uncommitted rewrite.
class HostFileRewrite {
 public:
  HostFileRewrite() = default;
  HostFileRewrite(HostFileRewrite&& other) noexcept { *this = std::move(other); }
  HostFileRewrite& operator=(HostFileRewrite&& other) noexcept;
  HostFileRewrite(const HostFileRewrite&) = delete;
  HostFileRewrite& operator=(const HostFileRewrite&) = delete;
  ~HostFileRewrite() { Abandon(); }

  // A new file gets `modeOfNewFile`; a replaced one keeps its mode. A device or pipe is
  // refused (error 5) or, with WriteInPlace, written directly, never waiting for a reader.
  // False with LastError.
  bool Begin(const std::filesystem::path& file, uint32_t modeOfNewFile = 0600,
             SpecialTarget special = SpecialTarget::Refuse);
  bool IsOpen() const { return out_ >= 0; }
  bool Write(std::string_view bytes);
  // False (with LastError) when any write or the replacement failed.
  bool Commit();
  void Abandon();

 private:
  int folder_ = -1;
  int out_ = -1;
  bool inPlace_ = false;  // a device or pipe written directly
  uint32_t error_ = 0;
  uint32_t mode_ = 0600;
  std::string name_;
  std::string temporary_;
};

// A host file read from its start in pieces.
class HostFileReader {
 public:
  HostFileReader() = default;
  HostFileReader(HostFileReader&& other) noexcept { *this = std::move(other); }
  HostFileReader& operator=(HostFileReader&& other) noexcept;
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;
  ~HostFileReader();

  // Through a link; a device or pipe is refused (error 5), never waited on.
  bool Open(const std::filesystem::path& file);
  bool IsOpen() const { return fd_ >= 0; }
  // Up to `count` bytes; `got` 0 at the end.
  bool Read(void* buffer, size_t count, size_t& got);

 private:
  int fd_ = -1;
};

// A whole-file rewrite: the new content goes to a temporary file beside the target, which
// takes the target's place only once complete and on disk; on any failure the target stays
// as it was and the temporary file is removed, through the folder it was made in. A target
// reached through a link (beneath the root) is rewritten where the link leads, and the link
// stays a link. A read-only target, a folder or a device is refused with error 5. Temporary
// files that killed runs left in the folder are removed when a rewrite begins there.
class FileRewrite {
 public:
  FileRewrite() = default;
  FileRewrite(FileRewrite&& other) noexcept { *this = std::move(other); }
  FileRewrite& operator=(FileRewrite&& other) noexcept;
  FileRewrite(const FileRewrite&) = delete;
  FileRewrite& operator=(const FileRewrite&) = delete;
  ~FileRewrite() { Abandon(); }

  // Creates the temporary file for `target`. False (with LastError) when it cannot be made.
  bool Begin(std::u16string_view target);
  bool IsOpen() const { return !temporary_.empty(); }
  // The temporary file, open for writing without sharing. The caller may end and close it.
  File& Output() { return output_; }
  // Closes the output when still open and puts it in the target's place. False (with
  // LastError) when any step failed.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  int folder_ = -1;        // the folder of the file replaced, where the temporary file is
  std::string target_;     // the name of the file replaced there
  std::string temporary_;  // the temporary file's name there
  File output_;
};

// Test hook: make the next `skip`+1-th call of an operation fail with `error`.
void InjectFileFault(FileOperation operation, uint32_t error, uint32_t skip = 0);
void ClearFileFaults();
// Whether a fault waits to strike: work that could run on the I/O pool stays on the program
// thread then, so the faults strike the calls they were meant for.
bool FileFaultsInjected();
// Test hook: resolve every path name by name, as on a kernel without openat2.
void ResolveNameByName(bool always);

}  // namespace platform
