#pragma once

#include "core/platform/FileLock.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

// The container library's object types, kept opaque so that its headers stay out of ours.
typedef struct _GsfInput GsfInput;
typedef struct _GsfInfile GsfInfile;

namespace kvq {

// How a storage takes its file. Every reader of the book opens an existing file and holds it alone.
enum class StorageOpening {
    // An existing file, one opener at a time.
    Exclusive,
    // An existing file, beside other shared openers but not beside an exclusive one.
    Shared,
    // A new, empty compound file (or an existing one emptied), then held like Exclusive.
    CreateExclusive,
};

// Initialises the container library for this process. Opening a storage does it too; calling it
// again does nothing.
void initialiseStorageLibrary();

// The components of a path, in order from the root.
using StoragePath = QStringList;

enum class StorageElementType {
    Storage = 1, // a folder
    Stream = 2   // a file
};

// What the wrapper learns about one element of a storage.
struct StorageElementStat {
    QString name;
    StorageElementType type = StorageElementType::Stream;
    quint64 size = 0; // 0 for a folder
};

// Releases one reference to a library object.
struct GObjectUnref {
    void operator()(void* object) const;
};
using GsfInfileRef = std::unique_ptr<GsfInfile, GObjectUnref>;
using GsfInputRef = std::unique_ptr<GsfInput, GObjectUnref>;

// Base of the root storage and of the folders opened on the way to a stream.
class StorageNode {
public:
    StorageNode(const StorageNode&) = delete;
    StorageNode& operator=(const StorageNode&) = delete;
    virtual ~StorageNode();

    // The element's name; for the root, the path of the file it was opened from.
    const QString& name() const { return m_name; }
    // The opened storage; null when nothing could be opened.
    GsfInfile* stg() const { return m_storage.get(); }

protected:
    StorageNode(QString name, GsfInfileRef stg);

    QString m_name;
    GsfInfileRef m_storage;
};

class StorageFolder;
class StorageStream;

// The root of one opened compound file. While it lives, it holds an advisory lock on the file: a
// second CompoundStorage on the same file, in this process or another, opens nothing and so finds no
// streams. A file that is missing, locked, not a compound file or damaged past what the container
// library can safely read is not an error here either: it shows as streams that cannot be found.
// The wrapper only reads.
class CompoundStorage final : public StorageNode {
public:
    explicit CompoundStorage(const QString& path, StorageOpening opening = StorageOpening::Exclusive);
    ~CompoundStorage() override;

    // Finds the stream that a backslash-separated path names, matching every component without
    // regard to letter case, and opens it positioned at 0. Null when any part of the path is
    // missing or of the wrong kind, or the path has no components.
    std::unique_ptr<StorageStream> openFile(const QString& path);

    // Opens the first `count` components as nested folders. On success `deepest` is the innermost
    // folder (null when count is 0), which owns the folders above it; on failure every folder made
    // so far is freed and `deepest` is null.
    bool openFolders(const StoragePath& components, int count, std::unique_ptr<StorageFolder>& deepest);

private:
    platform::FileLock m_lock;
};

// One folder on the way to a stream. A folder owns the folder it was opened from, so the innermost
// folder owns the whole chain; a folder opened from the root only points at it, so the root is never
// freed through a folder. Ownership is held in std::unique_ptr: the owned parent sits in
// m_ownedParent, and m_parent points at it or at the root.
class StorageFolder final : public StorageNode {
public:
    StorageFolder(QString name, GsfInfileRef stg, CompoundStorage& root);
    StorageFolder(QString name, GsfInfileRef stg, std::unique_ptr<StorageFolder> parent);
    ~StorageFolder() override;

    StorageNode* parent() const { return m_parent; }

    // Folders alive in this process; a walk that fails must leave this where it was.
    static int liveCount();

private:
    StorageNode* m_parent;
    std::unique_ptr<StorageFolder> m_ownedParent;
};

// A stream opened for reading: a read-only, seekable device of known size, positioned at 0. It
// owns the innermost folder of its path (none for a stream at the root). It keeps what it reads
// alive by itself, yet it should be freed before the CompoundStorage it came from, since the storage's
// lock is what keeps other openers away while it is read.
class StorageStream final : public QIODevice {
    Q_OBJECT
public:
    StorageStream(GsfInputRef stream, std::unique_ptr<StorageFolder> folder);
    ~StorageStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

    const StorageFolder* folder() const { return m_folder.get(); }

protected:
    // Never more than the bytes left in the stream; a read that the library refuses or that would
    // come short fails as a whole (-1) with an error string.
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    std::unique_ptr<StorageFolder> m_folder;
    GsfInputRef m_stream;
    qint64 m_size = 0;
};

// Splits a path at backslashes; a slash is an ordinary character. Leading, trailing and doubled
// backslashes give no empty components.
void splitPath(const QString& path, StoragePath& components);

// Looks for a direct element of `storage` whose name matches without regard to letter case (all
// of Unicode's letters, Cyrillic included). When found and `stat` is given, fills it in.
bool findElement(GsfInfile* storage, const QString& name, StorageElementStat* stat = nullptr);

// Opens a direct folder of `storage`. `result` may be the very variable that holds `storage`:
// the storage stays referenced until the call is over, and on failure `result` holds nothing.
bool openSubStorage(const QString& name, GsfInfile* storage, GsfInfileRef& result);

// Every direct element of `storage`, in the container's order.
std::vector<StorageElementStat> listElements(GsfInfile* storage);

} // namespace kvq
