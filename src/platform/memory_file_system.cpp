/*
 * Keeps a tree of files and folders in memory as one flat map from path keys to nodes. A path is
 * normalized and turned into a key, and a parent is found by cutting the last component off, so
 * nodes hold no links to each other. A file's bytes sit in a shared Content that open files and
 * locks hold as well, so these go on working after the name is moved or removed. mutex_ guards the
 * map and the current folder; where a Content's mutex is needed too, it is taken second.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/buffered_writable_file.h"
#include "platform/platform.h"

namespace morvane {

// One file's bytes, apart from its name; it goes when the last node, open file or lock sharing it
// lets go. `mutex` guards the other fields, because open files work without the file system's
// mutex.
struct MemoryFileSystem::Content {
  std::mutex mutex;
  std::vector<char> bytes;
  uint64_t writes = 0;  // what Describe tells as the time of the last change
  bool locked = false;  // LockForChange: the lock is the file's, whatever its name
};

namespace {

using Content = MemoryFileSystem::Content;

// Reads the Content that the name stood for at opening. Later writes to that Content show up here;
// a new file put under the same name does not.
class MemoryRandomAccessFile : public RandomAccessFile {
 public:
  explicit MemoryRandomAccessFile(std::shared_ptr<Content> content)
      : content_(std::move(content)) {}

  size_t ReadAt(uint64_t offset, void* destination, size_t size) const override {
    std::lock_guard<std::mutex> lock(content_->mutex);
    const std::vector<char>& bytes = content_->bytes;
    // This also keeps the subtraction below from wrapping around.
    if (offset >= bytes.size()) return 0;
    // Short at the end of the file: with 10 bytes, offset 8 and size 5 give min(5, 2) = 2.
    size_t count = std::min<uint64_t>(size, bytes.size() - offset);
    memcpy(destination, bytes.data() + offset, count);
    return count;
  }

  Result<uint64_t> Size() const override {
    std::lock_guard<std::mutex> lock(content_->mutex);
    return static_cast<uint64_t>(content_->bytes.size());
  }

  // A short read from memory can only mean the end of the file.
  bool ReadFailed() const override { return false; }

 private:
  std::shared_ptr<Content> content_;
};

// The lock lasts as long as this object: LockForChange sets the flag, the destructor clears it.
// The share in the Content keeps the flag in being even if the file is removed meanwhile.
class MemoryFileLock : public FileLock {
 public:
  explicit MemoryFileLock(std::shared_ptr<Content> content) : content_(std::move(content)) {}
  ~MemoryFileLock() override {
    std::lock_guard<std::mutex> lock(content_->mutex);
    content_->locked = false;
  }

 private:
  std::shared_ptr<Content> content_;
};

// The end of the chain below the write buffer. Each object has its own position, which SeekTo
// changes without a mutex, so one object belongs to one thread at a time.
class MemoryUnbufferedFile : public UnbufferedFile {
 public:
  explicit MemoryUnbufferedFile(std::shared_ptr<Content> content) : content_(std::move(content)) {}

  Status WriteAll(const char* data, size_t size) override {
    std::lock_guard<std::mutex> lock(content_->mutex);
    std::vector<char>& bytes = content_->bytes;
    // Grows, never shrinks: with 10 bytes, a write of 4 at position 8 makes 12, while one at
    // position 2 leaves 10. After a seek past the end, resize fills the gap with zeros.
    if (bytes.size() < position_ + size) bytes.resize(position_ + size);
    memcpy(bytes.data() + position_, data, size);
    position_ += size;
    // Counted per call, so two writes in quick succession still give different values, which a
    // clock might not.
    ++content_->writes;
    return Status::Ok();
  }

  // A position past the end is accepted; the bytes grow only with the next WriteAll.
  Status SeekTo(uint64_t position) override {
    position_ = position;
    return Status::Ok();
  }

  // WriteAll has already put the bytes where readers find them, so neither a sync nor a close has
  // anything left to do.
  Status SyncToStorage() override { return Status::Ok(); }
  Status Close() override { return Status::Ok(); }

 private:
  std::shared_ptr<Content> content_;
  uint64_t position_ = 0;
};

// Puts a Content under the same buffering that the Windows files put over a handle; `mode` is
// dealt with there. A null from it becomes OutOfMemory here.
Result<std::unique_ptr<WritableFile>> WritableOn(std::shared_ptr<Content> content, WriteMode mode) {
  std::unique_ptr<UnbufferedFile> file(new (std::nothrow) MemoryUnbufferedFile(std::move(content)));
  std::unique_ptr<WritableFile> buffered = NewBufferedWritableFile(std::move(file), mode);
  if (buffered == nullptr) return Status::OutOfMemory();
  return buffered;
}

#ifdef _WIN32
// Three characters, the same length that Normal cuts from current_ for a drive's root.
constexpr char kRoot[] = "C:\\";
#else
constexpr char kRoot[] = "/";
#endif

// The last component of a key.
std::string NameOf(const std::string& key) {
  // "/a/b" gives "b". A root ends in its separator and so gets an empty name.
  size_t cut = key.rfind(kPathSeparator);
  return cut == std::string::npos ? key : key.substr(cut + 1);
}

}  // namespace

// current_ is set first, since Key resolves against it. Without the root node, CheckParentFolder
// would refuse the first folder or file created directly below it.
MemoryFileSystem::MemoryFileSystem() : current_(kRoot) {
  nodes_[Key(kRoot)] = NewNode(kRoot, true);
}

MemoryFileSystem::~MemoryFileSystem() = default;

// Spellings that normalize to the same key share one node. This reads current_, so callers hold
// mutex_.
std::string MemoryFileSystem::Key(const std::string& path) const {
  return FileNameKey(Normal(path));
}

// Spelt with the system's separator.
std::string MemoryFileSystem::Normal(const std::string& path) const {
  std::string full = PathInFolder(current_, path);
  size_t rootLength = PathRootLength(full);
  std::string root = full.substr(0, rootLength);
  for (char& c : root) {
    if (IsPathSeparator(c)) c = kPathSeparator;
  }
  if (root.empty() || (root.size() == 1 && !IsPathSeparator(root[0]))) root = kRoot;
  // The first component is appended without a separator, so a bare "C:" needs its own, or "a"
  // would give "C:a".
  if (root.size() == 2 && root[1] == ':') root += kPathSeparator;
#ifdef _WIN32
  if (root.size() == 1) root = current_.substr(0, 3);  // "\x": the current drive's root
#endif
  // Dots are resolved by text alone, without looking at the nodes: "/a/./b//../c" collects a and
  // b, drops b at "..", adds c and ends as "/a/c".
  std::vector<std::string> parts;
  size_t start = rootLength;
  // `start` may equal the size: substr then gives an empty part, which is skipped, and `start`
  // moves past the size and ends the loop.
  while (start <= full.size()) {
    size_t end = start;
    while (end < full.size() && !IsPathSeparator(full[end])) ++end;
    std::string part = full.substr(start, end - start);
    if (part == "..") {
      // At the root, ".." stays there: "/../a" is "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  // The root brings its own separator, so one is added only between components. The result ends in
  // a separator only when it is a bare root; ParentOf and NameOf rely on that.
  std::string key = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) key += kPathSeparator;
    key += parts[i];
  }
  return key;
}

// Works on a normal path and on a key alike. "/a/b" is cut at 2 and gives "/a"; "/a" is cut at 0,
// inside the root, and gives "/". A root is its own parent, which callers that climb or list must
// allow for.
std::string MemoryFileSystem::ParentOf(const std::string& key) {
  size_t root = PathRootLength(key);
  size_t cut = key.rfind(kPathSeparator);
  if (cut == std::string::npos || cut < root) return key.substr(0, root);
  return key.substr(0, std::max(cut, root));
}

// Call with mutex_ held. A missing parent and a parent that is a file give the same error; `path`
// serves only the message.
Status MemoryFileSystem::CheckParentFolder(const std::string& key, const std::string& path) const {
  auto parent = nodes_.find(ParentOf(key));
  if (parent == nodes_.end() || !parent->second.folder) {
    return Status::NotFound(path + ": no such folder");
  }
  return Status::Ok();
}

// Climbs first and creates on the way back, so a parent is in the map before its child: for "/a/b"
// it reaches "/", then makes "/a", then "/a/b". It climbs the normal path rather than the key so
// that names keep their spelling. The caller holds mutex_, which cannot be locked twice.
void MemoryFileSystem::MakeFoldersLocked(const std::string& normal) {
  std::string key = FileNameKey(normal);
  if (nodes_.count(key) != 0) return;
  std::string parent = ParentOf(normal);
  // A root is its own parent; without this test a root not yet in the map would recurse without
  // end.
  if (parent != normal) MakeFoldersLocked(parent);
  nodes_[key] = NewNode(normal, true);
}

// Takes the normal path, since a key may have lost the spelling. Each node draws a new inode
// number, so a file made anew under an old name has another identity. A folder's content stays
// null, which is why callers test `folder` before touching it.
MemoryFileSystem::Node MemoryFileSystem::NewNode(const std::string& normal, bool folder) {
  Node node;
  node.folder = folder;
  node.name = NameOf(normal);
  node.inode = nextInode_++;
  if (!folder) node.content = std::make_shared<Content>();
  return node;
}

// Writes a file directly, past the buffering, and makes the folders it needs. An existing node is
// replaced rather than changed: files open on it and locks keep the old Content.
void MemoryFileSystem::WriteFile(const std::string& path, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string normal = Normal(path);
  MakeFoldersLocked(ParentOf(normal));
  Node& node = nodes_[FileNameKey(normal)];
  node = NewNode(normal, false);
  // The Content is new and reachable only through the map, which is locked, so its own mutex is
  // not needed.
  node.content->bytes.assign(bytes.begin(), bytes.end());
}

void MemoryFileSystem::MakeFolders(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  MakeFoldersLocked(Normal(path));
}

// Copies the bytes under both mutexes. Data that a writer still buffers is not among them.
Result<std::string> MemoryFileSystem::ReadFile(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = nodes_.find(Key(path));
  if (node == nodes_.end() || node->second.folder) {
    return Status::NotFound("No file at " + path + ".");
  }
  std::lock_guard<std::mutex> contentLock(node->second.content->mutex);
  return std::string(node->second.content->bytes.begin(), node->second.content->bytes.end());
}

// Lists direct children only, folders marked by a trailing separator. It reports no error: an
// empty folder gives an empty list, and so does a path with nothing below it.
std::vector<std::string> MemoryFileSystem::Names(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string key = Key(path);
  std::vector<std::string> names;
  for (const auto& entry : nodes_) {
    // The root is its own parent and would otherwise list itself.
    if (entry.first == key || ParentOf(entry.first) != key) continue;
    names.push_back(entry.second.name +
                    (entry.second.folder ? std::string(1, kPathSeparator) : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

void MemoryFileSystem::SetCurrentFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Kept as given, neither normalized nor looked up. On Windows it has to begin with a drive and
  // separator, because Normal takes its first three characters as a root.
  current_ = path;
}

void MemoryFileSystem::SetStandardOutput(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Turned into a key now, so a later change of the current folder does not alter which file is
  // meant.
  standardOutput_ = Key(path);
}

// Hands out a share of the node's Content; from then on reads need only the Content's mutex.
Result<std::unique_ptr<RandomAccessFile>> MemoryFileSystem::OpenForReading(
    const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = nodes_.find(Key(path));
  if (node == nodes_.end()) return Status::NotFound(path + ": no such file");
  if (node->second.folder) return Status::Invalid(path + ": a folder");
  std::unique_ptr<RandomAccessFile> file(new (std::nothrow)
                                             MemoryRandomAccessFile(node->second.content));
  if (file == nullptr) return Status::OutOfMemory();
  return file;
}

// An existing file is emptied in place and keeps its inode and Content, so open readers see it
// shrink and a lock on it stays in force. With `exclusive` it is refused untouched.
Result<std::unique_ptr<WritableFile>> MemoryFileSystem::Create(const std::string& path,
                                                               WriteMode mode, bool exclusive) {
  std::shared_ptr<Content> content;
  {
    // Lookup and insertion happen under one lock, so of two exclusive creations of the same path
    // one gets Exists. The writer is made after the release, as it needs only the Content.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string key = Key(path);
    Status parent = CheckParentFolder(key, path);
    if (!parent.ok()) return parent;
    auto node = nodes_.find(key);
    if (node != nodes_.end()) {
      if (node->second.folder) return Status::IoError(path + ": a folder");
      if (exclusive) return Status::Exists(path + ": exists");
      content = node->second.content;
      std::lock_guard<std::mutex> contentLock(content->mutex);
      content->bytes.clear();
    } else {
      Node file = NewNode(Normal(path), false);
      content = file.content;
      nodes_[key] = file;
    }
  }
  return WritableOn(std::move(content), mode);
}

Result<std::unique_ptr<WritableFile>> MemoryFileSystem::CreateWritable(const std::string& path,
                                                                       WriteMode mode) {
  return Create(path, mode, false);
}

Result<std::unique_ptr<WritableFile>> MemoryFileSystem::CreateExclusive(const std::string& path,
                                                                        WriteMode mode) {
  return Create(path, mode, true);
}

// Moves the node with its inode and Content, so open files and locks follow the file. A file
// already at `to` loses its name. The checks come before the first change, so a refused rename
// leaves the tree as it was.
Status MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string fromKey = Key(from);
  std::string toKey = Key(to);
  auto source = nodes_.find(fromKey);
  if (source == nodes_.end()) return Status::NotFound(from + ": no such file");
  if (source->second.folder) return Status::Invalid(from + ": a folder");
  Status parent = CheckParentFolder(toKey, to);
  if (!parent.ok()) return parent;
  auto target = nodes_.find(toKey);
  if (target != nodes_.end() && target->second.folder) return Status::IoError(to + ": a folder");
  if (fromKey == toKey) return Status::Ok();
  // Copied before the erase, which destroys the node that `source` points to.
  Node moved = source->second;
  moved.name = NameOf(Normal(to));
  nodes_.erase(source);
  nodes_[toKey] = moved;
  return Status::Ok();
}

Status MemoryFileSystem::RemoveFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = nodes_.find(Key(path));
  if (node == nodes_.end()) return Status::NotFound(path + ": no such file");
  if (node->second.folder) return Status::IoError(path + ": a folder");
  nodes_.erase(node);
  return Status::Ok();
}

Status MemoryFileSystem::CreateFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string key = Key(path);
  Status parent = CheckParentFolder(key, path);
  if (!parent.ok()) return parent;
  // A file at this path gives Exists too; CreateFoldersBelow tells the two apart with IsFolder.
  if (nodes_.count(key) != 0) return Status::Exists(path + ": exists");
  nodes_[key] = NewNode(Normal(path), true);
  return Status::Ok();
}

Result<FileInfo> MemoryFileSystem::Describe(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = nodes_.find(Key(path));
  if (node == nodes_.end()) return Status::NotFound(path + ": no such file");
  FileInfo info;
  info.kind = node->second.folder ? FileKind::kFolder : FileKind::kRegular;
  if (!node->second.folder) {
    std::lock_guard<std::mutex> contentLock(node->second.content->mutex);
    info.size = node->second.content->bytes.size();
    // A count and not a time: 0 for a file never written through a writer, then one more for each
    // WriteAll.
    info.modified = static_cast<int64_t>(node->second.content->writes);
  }
  // The device is the same for all nodes, so identities differ by inode alone.
  info.identity.device = 1;
  info.identity.inode = node->second.inode;
  return info;
}

std::string MemoryFileSystem::CurrentFolder() {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

Result<bool> MemoryFileSystem::IsEmptyFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string key = Key(path);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return Status::NotFound(path + ": no such folder");
  if (!node->second.folder) return Status::Invalid(path + ": not a folder");
  // Nodes keep no list of their children, so the map is searched until the first child turns up.
  for (const auto& other : nodes_) {
    if (other.first != key && ParentOf(other.first) == key) return false;
  }
  return true;
}

// A folder cannot be replaced: it is "written in place", which fails as
// the system's would.
Result<ReplacementTarget> MemoryFileSystem::ResolveReplacement(const std::string& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  ReplacementTarget where;
  // A missing target is no error: like an existing file, it gets its path joined to the current
  // folder.
  auto node = nodes_.find(Key(target));
  if (node != nodes_.end() && node->second.folder) {
    where.inPlace = true;
    return where;
  }
  where.path = PathInFolder(current_, target);
  return where;
}

void MemoryFileSystem::SyncFolder(const std::string&) {}

// Nothing in memory outlives the process, so there is nothing to register.
int MemoryFileSystem::RemoveOnInterrupt(const std::string&) { return -1; }

void MemoryFileSystem::ForgetOnInterrupt(int) {}

// Takes no mutex itself, because CreateFolder locks it for each step and a second lock on the same
// thread would deadlock. Folders made before a failure stay.
Status MemoryFileSystem::CreateFoldersBelow(const std::string& folder,
                                            const std::string& relative) {
  std::vector<std::string> components;
  Status split = SplitBelow(relative, &components);
  if (!split.ok()) return split;
  std::string path = folder;
  for (const std::string& component : components) {
    path = PathInFolder(path, component);
    Status made = CreateFolder(path);
    if (made.IsExists() && IsFolder(path)) continue;
    if (made.IsExists()) return Status::Invalid(path + ": not a folder");
    if (!made.ok()) return made;
  }
  return Status::Ok();
}

// Removes the old file and creates another, so whoever has the old one open keeps its bytes.
// Missing folders on the way are refused, not made.
Result<std::unique_ptr<WritableFile>> MemoryFileSystem::ReplaceFileBelow(
    const std::string& folder, const std::string& relative, WriteMode mode) {
  std::vector<std::string> components;
  Status split = SplitBelow(relative, &components);
  if (!split.ok()) return split;
  if (components.empty()) return Status::Invalid(relative + ": names no file");
  std::string path = folder;
  // Stops before the last component, the file itself: for a/b/c it checks a and a/b.
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    path = PathInFolder(path, components[i]);
    if (!IsFolder(path)) return Status::Invalid(path + ": not a folder");
  }
  path = PathInFolder(path, components.back());
  Status removed = RemoveFile(path);
  if (!removed.ok() && !removed.IsNotFound()) return removed;
  // Exclusive, so a file that another thread creates after the removal is refused, not emptied.
  return CreateExclusive(path, mode);
}

// Never waits: a lock already held gives Locked at once. The flag is tested and set under the
// Content's mutex, the only one that the lock's destructor takes.
Result<std::unique_ptr<FileLock>> MemoryFileSystem::LockForChange(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = nodes_.find(Key(path));
  if (node == nodes_.end()) return Status::NotFound(path + ": no such file");
  if (node->second.folder) return Status::Invalid(path + ": a folder");
  std::shared_ptr<Content> content = node->second.content;
  std::lock_guard<std::mutex> held(content->mutex);
  if (content->locked) return Status::Locked(path + ": locked by another run");
  std::unique_ptr<FileLock> taken(new (std::nothrow) MemoryFileLock(content));
  if (taken == nullptr) return Status::OutOfMemory();
  // Set only once the lock object exists, or missing memory would leave the file locked with
  // nobody to clear it. Add no other return below: a `taken` destroyed here would lock the mutex
  // that `held` still holds.
  content->locked = true;
  return taken;
}

bool MemoryFileSystem::IsStandardOutput(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // An empty key means that no standard output was set.
  return !standardOutput_.empty() && Key(path) == standardOutput_;
}

Status MemoryFileSystem::CreatePrivateFolder(const std::string& path) {
  Status made = CreateFolder(path);
  if (!made.ok()) return made;
  // CreateFolder locks mutex_ itself, so it is taken here only after that call.
  std::lock_guard<std::mutex> lock(mutex_);
  nodes_[Key(path)].isPrivate = true;
  return Status::Ok();
}

bool MemoryFileSystem::IsPrivateFolder(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto node = nodes_.find(Key(path));
  return node != nodes_.end() && node->second.folder && node->second.isPrivate;
}

Status MemoryFileSystem::RemoveFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string key = Key(path);
  auto node = nodes_.find(key);
  if (node == nodes_.end()) return Status::NotFound(path + ": no such folder");
  if (!node->second.folder) return Status::Invalid(path + ": not a folder");
  // Removing a folder that still has children would leave their keys without a parent.
  for (const auto& entry : nodes_) {
    if (entry.first != key && ParentOf(entry.first) == key) {
      return Status::IoError(path + ": not empty");
    }
  }
  nodes_.erase(node);
  return Status::Ok();
}

// Gives the names as spelt at creation, in the map's order and without marking folders; unlike
// Names, it reports a missing folder.
Result<std::vector<std::string>> MemoryFileSystem::ListFolder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string key = Key(path);
  auto folder = nodes_.find(key);
  if (folder == nodes_.end()) return Status::NotFound(path + ": no such folder");
  if (!folder->second.folder) return Status::Invalid(path + ": not a folder");
  std::vector<std::string> names;
  for (const auto& entry : nodes_) {
    if (entry.first != key && ParentOf(entry.first) == key) names.push_back(entry.second.name);
  }
  return names;
}

}  // namespace morvane
