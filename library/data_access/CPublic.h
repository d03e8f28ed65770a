#pragma once

// The shared settings object: hands the program's connection and settings file to the whole
// library, and offers the small shared checks (numbers, controls), mnemonic codes and amounts in
// capitals.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace kovra {

class Connection;
class Recordset;

class cIniFile;

class CPublic {
public:
    CPublic();
    ~CPublic();

    QString ConnectionString;
    QString SQLPath;

    // Write-only library-wide references, set once at start-up. Not owned.
    void setCdb(kovra::Connection *connection);
    void setCmyIniFile(cIniFile *iniFile);

    // Does the form have a control of this name (index -1), or element lngIndex of a control
    // array of this name (a child with that objectName whose property "Index" is lngIndex)?
    bool fChkControls(const QObject *frmObject, const QString &strControlsName, short lngIndex = -1) const;
    bool IsStringNumeric(const QString &numString) const;

    // Pinyin initials from the table WINPY, one query per character.
    QString GetPY2(const QString &str);
    // The amount in Chinese capitals; Dxs receives the absolute value as text.
    QString Up(QString &Dxs) const;

    // The recordset GetPY2 looks characters up through; released with the object.
    std::unique_ptr<kovra::Recordset> dbRecordsetGetPY;

private:
    friend class PinyinCache;
    // The initial of each character read while a PinyinCache lives, by UTF-16 code unit (0: not
    // read yet); null otherwise.
    std::vector<char16_t> *m_pinyinLetters = nullptr;
};

// While it lives, GetPY2 of that object reads each character's place in WINPY once and keeps it:
// for work that makes the codes of many records at once (an import), where one query per
// character would cost more than storing the records.
class PinyinCache {
public:
    explicit PinyinCache(CPublic &pub);
    ~PinyinCache();
    PinyinCache(const PinyinCache &) = delete;
    PinyinCache &operator=(const PinyinCache &) = delete;

private:
    CPublic &m_pub;
    std::vector<char16_t> *m_previous;
    std::vector<char16_t> m_letters;
};

// The library-wide state CPublic sets: null until the program sets it.
Connection *libraryConnection();
cIniFile *librarySettingsFile();

// Makes a connection (and a settings file) the library-wide ones while it lives, and puts back the
// ones it found when it ends, also when an exception leaves the scope. For work on another shop
// file than the program's (making a shop, the set-up tools, tests).
class ScopedLibraryShop {
public:
    explicit ScopedLibraryShop(Connection *connection);
    ScopedLibraryShop(Connection *connection, cIniFile *settingsFile);
    ~ScopedLibraryShop();
    ScopedLibraryShop(const ScopedLibraryShop &) = delete;
    ScopedLibraryShop &operator=(const ScopedLibraryShop &) = delete;

private:
    Connection *m_previousConnection;
    cIniFile *m_previousSettingsFile;
};

// Words whose reading gives other initials than their characters' own readings (重庆 cq, not zq),
// read once from this file in the program's folder; GetPY2 takes the longest of them that starts
// at each position. Without the file there are none, and GetPY2 reads characters only.
inline const QString PinyinWordsFileName = QStringLiteral("pinyin_words.tsv");
// Reads the file again (a test that changes the program's folder).
void reloadPinyinWords();

} // namespace kovra
