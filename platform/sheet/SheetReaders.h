#pragma once

// The readers behind readSheet(), one per file kind, and what they share.

#include "platform/db/Result.h"
#include "platform/sheet/Sheet.h"

#include <QByteArray>
#include <QString>

namespace arvo {

class ZipPackage;

namespace sheetio {

Error damaged(const QString& path, const QString& detail);
Error notASpreadsheet(const QString& path, const QString& detail);
Error passwordProtected(const QString& path, const QString& detail);
/// A workbook in a format that is not read; `format` completes "está no ...".
Error unsupportedFormat(const QString& path, const QString& format);

Result<Sheet> readXlsx(const QString& path, const ZipPackage& zip);
Result<Sheet> readOds(const QString& path, const ZipPackage& zip);
/// `data` is the whole compound file (the legacy .xls container).
Result<Sheet> readXls(const QString& path, const QByteArray& data);
Result<Sheet> readCsv(const QString& path, const QByteArray& data);

/// Whether a number format shows dates: the built-in date formats, or a format code with day,
/// month or year parts outside quoted text and [..] sections.
bool isDateFormat(int formatId, const QString& code);

/// Which sheet to read: the active one when it is given and visible, else the first visible one;
/// -1 when every sheet is hidden.
int sheetToRead(int active, const QList<bool>& hidden);

/// The date serial of an ISO text "yyyy-mm-dd", with the time of "yyyy-mm-ddThh:mm:ss" as the
/// day's fraction; `ok` tells whether the text was a date.
double serialFromIsoText(const QString& text, bool* ok);

} // namespace sheetio
} // namespace arvo
