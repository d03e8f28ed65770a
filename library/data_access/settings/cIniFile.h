#pragma once

// Reads and writes keys of an INI-style settings file kept in the legacy code page 936, with the
// matching rules of the classic profile functions: section and key names compare without regard
// to case, values lose their surrounding blanks, and of duplicate sections or keys the first wins.
// A file that begins with a UTF-8 byte-order mark is read, and written back, as UTF-8.

#include <QString>

namespace kovra {

class cIniFile {
public:
    // The profile reader's buffer holds this many bytes, the last one the terminator.
    static constexpr int ValueBufferSize = 2500;

    // The file's full path; nothing is validated when it is set.
    QString INIFile;

    // INIFile = strDrv without trailing separators, "/", strDir without leading separators.
    void CreateIni(const QString &strDrv, const QString &strDir);
    // "\" and "/" both count as separators; the parts are joined with "/".
    static QString JoinIniPath(const QString &strDrv, const QString &strDir);

    // The key's value, or Default when the file, the section or the key is missing. An empty value
    // gives the empty text, not Default. A file larger than MaxTextFileBytes (BoundedFile.h) is not
    // read: it gives Default, and WriteFile leaves it alone.
    // Whoever must refuse such a file with a message asks fileTooLarge() first.
    QString GetFile(const QString &strSection, const QString &strKey, const QString &Default = QString()) const;

    // Trims blanks off strValue (the caller's variable receives the trimmed text) and off the names,
    // then stores the key, creating the file (readable by its owner only) and the section when
    // needed; every other line stays
    // as it was. Returns false and writes nothing when the file cannot be written or when a name or
    // the value cannot be stored as one line in the file's code page: a value holding CR or LF, a
    // key holding "=" or beginning with "[", an empty key, a section holding "]", or a character
    // the code page cannot represent.
    bool WriteFile(const QString &strSection, const QString &strKey, QString &strValue);
    bool WriteFile(const QString &strSection, const QString &strKey, const QString &strValue);

    // Whether the file holds more than MaxTextFileBytes, or is a device that never ends.
    bool fileTooLarge() const;
};

} // namespace kovra
