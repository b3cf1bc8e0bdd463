/*
 * Builds release folders for the generator tests inside a QTemporaryDir, which deletes them when
 * the object goes. Each helper takes a path relative to the root and throws std::runtime_error
 * when it cannot create what was asked, with the exception of read, which returns "<missing>" so a
 * failed comparison still prints something readable. addRawFile skips QString for the name, so
 * bytes that are not valid UTF-8 reach the file system unchanged.
 */
#include "release_tree.h"

#include <cstdio>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>

ReleaseTree::ReleaseTree() {
    // Failing here keeps tests from writing relative to an empty path.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

void ReleaseTree::addFolder(const QString& relative) const {
    if (!QDir(root()).mkpath(relative))
        throw std::runtime_error("cannot create folder " + relative.toStdString());
}

void ReleaseTree::addFile(const QString& relative, const QByteArray& content) const {
    const QString full = root() + u'/' + relative;
    // Parent folders are created first, so a nested relative path such as "a/x.bin" can be written
    // directly.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // A short write counts as failure, so the tree always holds the exact content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + full.toStdString());
}

void ReleaseTree::addSymlink(const QString& relative, const QString& target) const {
    if (!QFile::link(target, root() + u'/' + relative))
        throw std::runtime_error("cannot link " + relative.toStdString());
}

void ReleaseTree::addRawFile(const std::string& name, const QByteArray& content) const {
    // Only the root is converted to the local encoding; the name bytes are appended as given.
    const std::string full = QFile::encodeName(root()).toStdString() + "/" + name;
    std::FILE* file = std::fopen(full.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create a file with a raw name");
    std::fwrite(content.constData(), 1, static_cast<std::size_t>(content.size()), file);
    std::fclose(file);
}

QByteArray ReleaseTree::read(const QString& relative) const {
    QFile file(root() + u'/' + relative);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

bool ReleaseTree::exists(const QString& relative) const {
    return QFileInfo::exists(root() + u'/' + relative);
}
