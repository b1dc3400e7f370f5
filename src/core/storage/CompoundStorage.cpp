#include "core/storage/CompoundStorage.h"

#include "core/platform/LogCategories.h"
#include "core/storage/CompoundFileGuard.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <glib-object.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

namespace kvq {
namespace {

int g_liveFolders = 0;

QString childName(GsfInfile* storage, int index)
{
    const char* name = gsf_infile_name_by_index(storage, index);
    return name ? QString::fromUtf8(name) : QString();
}

// The container finds children by their exact name; the book's names match without regard to case.
int findChildIndex(GsfInfile* storage, const QString& name)
{
    if (!storage)
        return -1;
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        if (QString::compare(childName(storage, i), name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool isFolder(GsfInput* element)
{
    return GSF_IS_INFILE(element) && gsf_infile_num_children(GSF_INFILE(element)) >= 0;
}

GsfInputRef openChild(GsfInfile* storage, int index)
{
    return GsfInputRef(gsf_infile_child_by_index(storage, index));
}

StorageElementStat statOfChild(GsfInfile* storage, int index)
{
    StorageElementStat stat;
    stat.name = childName(storage, index);
    // A child that cannot be opened is a stream whose data is damaged: folders carry no data.
    const GsfInputRef child = openChild(storage, index);
    stat.type = child && isFolder(child.get()) ? StorageElementType::Storage : StorageElementType::Stream;
    if (child && stat.type == StorageElementType::Stream)
        stat.size = quint64(gsf_input_size(child.get()));
    return stat;
}

// Opens a direct stream of `storage`; a folder of that name is not a stream.
GsfInputRef openStream(GsfInfile* storage, const QString& name)
{
    const int index = findChildIndex(storage, name);
    if (index < 0)
        return {};
    GsfInputRef child = openChild(storage, index);
    if (!child || isFolder(child.get()))
        return {};
    return child;
}

// Writes a compound file with nothing but its root into the file the lock holds (the same file,
// not a replacement, so the lock stays on it).
bool writeEmptyCompoundFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    FILE* file = std::fopen(native.constData(), "wb");
    if (!file)
        return false;
    GsfOutput* sink = gsf_output_stdio_new_FILE(native.constData(), file, FALSE);
    if (!sink) {
        std::fclose(file);
        return false;
    }
    GsfOutfile* root = gsf_outfile_msole_new(sink);
    bool written = false;
    if (root) {
        written = gsf_output_close(GSF_OUTPUT(root)); // closes the sink as well
        g_object_unref(root);
    } else {
        gsf_output_close(sink);
    }
    g_object_unref(sink);
    return written;
}

// The library's own words for a refusal, then frees them.
QString takeReason(GError*& error)
{
    const QString reason =
        error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("no reason given");
    g_clear_error(&error);
    return reason;
}

GsfInfileRef openCompoundFile(const QString& path)
{
    {
        QFile file(path); // unbuffered: the guard reads scattered blocks, each once
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            qCWarning(logging::storage).noquote() << "storage" << path << "not opened:" << file.errorString();
            return {};
        }
        if (const QString hazard = CompoundFileGuard::hazard(file); !hazard.isEmpty()) {
            qCWarning(logging::storage).noquote() << "storage" << path << "refused before reading:" << hazard;
            return {};
        }
    }
    GError* error = nullptr;
    GsfInputRef input(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (!input) {
        qCWarning(logging::storage).noquote() << "storage" << path << "not opened:" << takeReason(error);
        return {};
    }
    g_clear_error(&error);
    GsfInfileRef root(gsf_infile_msole_new(input.get(), &error)); // takes its own reference
    if (!root)
        qCWarning(logging::storage).noquote() << "storage" << path << "refused:" << takeReason(error);
    g_clear_error(&error);
    return root;
}

} // namespace

void GObjectUnref::operator()(void* object) const
{
    if (object)
        g_object_unref(object);
}

void initialiseStorageLibrary()
{
    gsf_init();
}

StorageNode::StorageNode(QString name, GsfInfileRef stg) : m_name(std::move(name)), m_storage(std::move(stg))
{
}

StorageNode::~StorageNode() = default;

CompoundStorage::CompoundStorage(const QString& path, StorageOpening opening) : StorageNode(path, nullptr)
{
    initialiseStorageLibrary();
    const bool create = opening == StorageOpening::CreateExclusive;
    const auto kind = opening == StorageOpening::Shared ? platform::FileLock::Kind::Shared
                                                        : platform::FileLock::Kind::Exclusive;
    m_lock = platform::FileLock::tryLock(path, kind,
                                         create ? platform::FileLock::Open::CreateIfMissing
                                                : platform::FileLock::Open::ExistingOnly);
    const QFileInfo info(path);
    if (!m_lock.isLocked()) {
        qCWarning(logging::storage).noquote()
            << "storage" << path
            << "not opened:" << (info.exists() ? "held by another opener, or not readable" : "no such file");
        return;
    }
    // A folder, a device or a pipe is no storage (and opening a pipe would block).
    if (!info.isFile()) {
        qCWarning(logging::storage).noquote() << "storage" << path << "not opened: not a regular file";
        return;
    }
    if (create && !writeEmptyCompoundFile(path)) {
        qCWarning(logging::storage).noquote() << "storage" << path << "not created";
        return;
    }
    m_storage = openCompoundFile(path);
}

CompoundStorage::~CompoundStorage()
{
    m_storage.reset(); // close the file before others may take the lock
}

std::unique_ptr<StorageStream> CompoundStorage::openFile(const QString& path)
{
    StoragePath components;
    splitPath(path, components);
    if (components.isEmpty() || !m_storage)
        return nullptr;
    std::unique_ptr<StorageFolder> deepest;
    if (!openFolders(components, int(components.size()) - 1, deepest))
        return nullptr;
    GsfInputRef stream = openStream(deepest ? deepest->stg() : m_storage.get(), components.last());
    if (!stream)
        return nullptr; // `deepest` takes the folder chain with it
    return std::make_unique<StorageStream>(std::move(stream), std::move(deepest));
}

bool CompoundStorage::openFolders(const StoragePath& components, int count,
                                  std::unique_ptr<StorageFolder>& deepest)
{
    deepest.reset();
    count = std::clamp(count, 0, int(components.size()));
    std::unique_ptr<StorageFolder> folder;
    GsfInfile* current = m_storage.get();
    for (int i = 0; i < count; ++i) {
        const QString& component = components[i];
        StorageElementStat stat;
        GsfInfileRef sub;
        if (!findElement(current, component, &stat) || stat.type != StorageElementType::Storage ||
            !openSubStorage(component, current, sub))
            return false; // `folder` frees the chain made so far, never the root
        if (folder)
            folder = std::make_unique<StorageFolder>(component, std::move(sub), std::move(folder));
        else
            folder = std::make_unique<StorageFolder>(component, std::move(sub), *this);
        current = folder->stg();
    }
    deepest = std::move(folder);
    return true;
}

StorageFolder::StorageFolder(QString name, GsfInfileRef stg, CompoundStorage& root)
    : StorageNode(std::move(name), std::move(stg)), m_parent(&root)
{
    ++g_liveFolders;
}

StorageFolder::StorageFolder(QString name, GsfInfileRef stg, std::unique_ptr<StorageFolder> parent)
    : StorageNode(std::move(name), std::move(stg)), m_parent(parent.get()), m_ownedParent(std::move(parent))
{
    ++g_liveFolders;
}

StorageFolder::~StorageFolder()
{
    m_storage.reset(); // this folder first, then the chain above it
    m_ownedParent.reset();
    --g_liveFolders;
}

int StorageFolder::liveCount()
{
    return g_liveFolders;
}

StorageStream::StorageStream(GsfInputRef stream, std::unique_ptr<StorageFolder> folder)
    : m_folder(std::move(folder)), m_stream(std::move(stream))
{
    const gsf_off_t size = m_stream ? gsf_input_size(m_stream.get()) : 0;
    m_size = size > 0 ? qint64(size) : 0;
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

StorageStream::~StorageStream()
{
    m_stream.reset();
    m_folder.reset();
}

qint64 StorageStream::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 count = std::min(maxSize, m_size - at);
    if (count <= 0)
        return 0;
    // The library reads whole requests or nothing; ask for no more than the stream holds, so that
    // a refusal always means a damaged or unreadable stream.
    if (gsf_input_seek(m_stream.get(), gsf_off_t(at), G_SEEK_SET) ||
        !gsf_input_read(m_stream.get(), size_t(count), reinterpret_cast<guint8*>(data))) {
        setErrorString(QStringLiteral("Cannot read %1 bytes at %2").arg(count).arg(at));
        return -1;
    }
    return count;
}

qint64 StorageStream::writeData(const char*, qint64)
{
    return -1;
}

void splitPath(const QString& path, StoragePath& components)
{
    components.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != u'\\')
            continue;
        if (i > start)
            components.append(path.mid(start, i - start));
        start = i + 1;
    }
}

bool findElement(GsfInfile* storage, const QString& name, StorageElementStat* stat)
{
    const int index = findChildIndex(storage, name);
    if (index < 0)
        return false;
    if (stat)
        *stat = statOfChild(storage, index);
    return true;
}

bool openSubStorage(const QString& name, GsfInfile* storage, GsfInfileRef& result)
{
    // `storage` may belong to `result`: hold a reference of our own while `result` is emptied.
    GsfInfileRef keep(storage ? GSF_INFILE(g_object_ref(storage)) : nullptr);
    result.reset();
    const int index = findChildIndex(keep.get(), name);
    if (index < 0)
        return false;
    GsfInputRef child = openChild(keep.get(), index);
    if (!child || !isFolder(child.get()))
        return false;
    result.reset(GSF_INFILE(child.release()));
    return true;
}

std::vector<StorageElementStat> listElements(GsfInfile* storage)
{
    std::vector<StorageElementStat> elements;
    const int count = storage ? gsf_infile_num_children(storage) : 0;
    for (int i = 0; i < count; ++i)
        elements.push_back(statOfChild(storage, i));
    return elements;
}

} // namespace kvq
