#pragma once

#include "ReplaceFile.h"

#include <ctime>
#include <string>

class COptions;
class CResults;

// The XML results export: the system description and every kept result of
// one run, as a document without declaration, one element per line (CR LF),
// texts in UTF-8 as the records hold them. Results are bare numbers in the
// unit of each test.

// The document for the given records, dated with the given local time.
std::string BuildResultsXml(const COptions& options, const CResults& results,
                            const std::tm& localTime);

// The export's date text: "Tuesday, March 04, 2003 - 09:05", English names
// whatever the user's locale.
std::string FormatResultsDate(const std::tm& localTime);

// The current local time, the export's clock.
std::tm LocalTimeNow();

// Writes the document to path, replacing the file as a whole (see
// ReplaceFileContents): a failed save leaves an existing file unchanged, or,
// where it was written in place, its old content in a copy the error names.
FileWriteResult SaveResultsXml(const std::string& path, const COptions& options,
                               const CResults& results, const std::tm& localTime);
