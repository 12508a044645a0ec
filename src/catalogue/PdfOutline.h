#pragma once

#include <QString>
#include <vector>

class QIODevice;

struct TPdfBookmark {
    int Level;   // 1 at the top; a bookmark belongs to the last one before it of a lower level
    int Page;    // 0 for the first
    double Top;  // where the view opens: points from the page's bottom
    QString Title;
};

// Adds bookmarks (the outline a reader shows beside the pages) to a finished PDF laid out as
// Qt's writer lays it out: a cross-reference table and a trailer, which an incremental update
// appended to the file extends. Bookmarks with children are shown closed. The device is open
// for reading and writing. Throws EDatabaseError when the file is not laid out that way or
// cannot be written.
void AddPdfBookmarks(QIODevice& pdf, const std::vector<TPdfBookmark>& bookmarks);
