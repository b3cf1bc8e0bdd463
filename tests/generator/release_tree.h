#pragma once

#include <string>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Standard SHA-256 test vectors, so that expected manifests do not depend on the hash code under
// test.
inline constexpr const char* kSha256Empty =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
inline constexpr const char* kSha256Abc =
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline constexpr const char* kFox = "The quick brown fox jumps over the lazy dog";
inline constexpr const char* kSha256Fox =
    "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592";
// One million times "a".
inline constexpr const char* kSha256MillionA =
    "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

// A release folder in a fresh temporary directory, removed with the object.
class ReleaseTree {
public:
    ReleaseTree();

    QString root() const { return m_dir.path(); }
    // `relative` uses "/" and may name missing folders; they are created.
    void addFile(const QString& relative, const QByteArray& content) const;
    void addFolder(const QString& relative) const;
    void addSymlink(const QString& relative, const QString& target) const;
    // A file whose name is given as raw bytes (possibly not UTF-8), directly in the root.
    void addRawFile(const std::string& name, const QByteArray& content) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};
