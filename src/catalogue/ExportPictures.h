#pragma once

#include <QByteArray>
#include <QString>

// Where the pictures of an HTML export go: into the page itself (data addresses), or as files
// of their own in a folder beside it, which keeps the page small and the pictures as they are.
class TExportPictures {
public:
    TExportPictures() = default;
    // folder: where the files are written; relative: how the page names that folder.
    TExportPictures(const QString& folder, const QString& relative);
    // The address of one of an item's pictures (n: 0 the main one, then the further ones);
    // empty when the bytes are no picture this program reads. Throws EDatabaseError when a file
    // cannot be written.
    QString Address(qint64 key, const QByteArray& bytes, int n = 0);

private:
    QString FFolder, FRelative;
};

// The pictures written into one folder moved into another, made where there are any, each
// replacing a file of its name there; throws EDatabaseError when one cannot be moved.
void MoveExportedPictures(const QString& from, const QString& to);
