#pragma once

// The bodies of the fuzz targets: each takes one input as bytes and throws std::logic_error when a
// property of the code under test does not hold (memory and undefined-behaviour faults are left to
// the sanitizers). The seeded runs and the regression corpus of the test binary and the libFuzzer
// targets built from FuzzTarget.cpp share them.

#include "CBase64.h"
#include "CodePage936.h"
#include "Engine.h"
#include "cIniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <string>

namespace kovra::test {

inline std::string shown(const QByteArray &input)
{
    return input.toPercentEncoding(" []=#'\"(),;*").toStdString();
}

// The Jet translator: any text translates or is refused with an engine error; a SELECT it
// translates is then prepared and run on an empty shop schema, where it too may only fail with an
// engine error.
class JetFuzz {
public:
    JetFuzz()
    {
        const QString path = m_dir.filePath(QStringLiteral("kovraDB.mdb"));
        QFile schema(QDir(QStringLiteral(KOVRA_SOURCE_DIR)).filePath(QStringLiteral("data/schema.sql")));
        if (!schema.open(QIODevice::ReadOnly))
            throw std::runtime_error("data/schema.sql cannot be read");
        createDatabase(path, QString::fromUtf8(schema.readAll()));
        m_db = openDatabase(path);
    }

    void operator()(const QByteArray &input)
    {
        const QString jet = QString::fromUtf8(input);
        QString sqlite;
        try {
            sqlite = translateJet(jet);
        } catch (const EngineError &) {
            return;
        }
        if (translateJet(jet) != sqlite)
            throw std::logic_error("two translations differ: " + shown(input));
        if (!jet.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive))
            return;
        try {
            m_db->openRecordset(jet)->Close();
        } catch (const EngineError &) {
        }
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Connection> m_db;
};

// The settings file: an input is a file's bytes, then a section, a key and a value to write, then
// a section and key to watch, separated by \x01. A write that succeeds reads back as written (the
// value trimmed) and leaves the watched key as it was; a write that fails leaves the file alone.
class IniFuzz {
public:
    static constexpr char Separator = '\x01';

    void operator()(const QByteArray &input)
    {
        QList<QByteArray> fields = input.split(Separator);
        while (fields.size() < 6)
            fields << QByteArray();
        const QString path = m_dir.filePath(QStringLiteral("Setting.ini"));
        QFile::remove(path);
        if (!fields[0].isEmpty()) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(fields[0]) != fields[0].size())
                throw std::runtime_error("the settings file cannot be made");
        }
        const QString section = QString::fromUtf8(fields[1]);
        const QString key = QString::fromUtf8(fields[2]);
        QString value = QString::fromUtf8(fields[3]);
        const QString watchedSection = QString::fromUtf8(fields[4]);
        const QString watchedKey = QString::fromUtf8(fields[5]);

        cIniFile ini;
        ini.INIFile = path;
        const QString missing = QStringLiteral("\x02missing");
        const QString watchedBefore = ini.GetFile(watchedSection, watchedKey, missing);
        const QByteArray before = bytesOf(path);
        if (!ini.WriteFile(section, key, value)) {
            if (bytesOf(path) != before)
                throw std::logic_error("a refused write changed the file: " + shown(input));
            return;
        }
        // The reader hands back at most its buffer's worth of a value.
        if (value.size() * 3 < cIniFile::ValueBufferSize && ini.GetFile(section, key, missing) != value)
            throw std::logic_error("a written key reads back otherwise: " + shown(input));
        const bool watchedIsWritten = sameName(section, watchedSection) && sameName(key, watchedKey);
        if (!watchedIsWritten && readable(watchedSection) && readable(watchedKey)
            && ini.GetFile(watchedSection, watchedKey, missing) != watchedBefore)
            throw std::logic_error("a write changed another key: " + shown(input));
        // Writing the key again replaces it rather than adding a copy the reader cannot see.
        const QString again = QStringLiteral("x");
        if (!ini.WriteFile(section, key, again) || ini.GetFile(section, key, missing) != again)
            throw std::logic_error("a second write of the key does not read back: " + shown(input));
        const QByteArray once = bytesOf(path);
        if (!ini.WriteFile(section, key, again) || bytesOf(path) != once)
            throw std::logic_error("writing the same value again changed the file: " + shown(input));
    }

private:
    static QByteArray bytesOf(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("\x02none");
    }
    // Names compare as the reader compares them; anything it trims more is taken as the same name.
    static bool sameName(const QString &a, const QString &b)
    {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    }
    // A name the code page cannot hold is looked for as some other name.
    static bool readable(const QString &name) { return fromCp936(toCp936(name)) == name; }

    QTemporaryDir m_dir;
};

// Base64 of the settings file's database path: any text decodes without fault, and the decoding of
// an encoding gives the text back as the code page holds it.
class Base64Fuzz {
public:
    void operator()(const QByteArray &input)
    {
        const QString text = QString::fromUtf8(input);
        CBase64 base64;
        base64.DecodeBase64String(text);
        base64.DecodeBase64String(QString::fromLatin1(input));
        const QString encoded = base64.EncodeBase64String(text);
        if (encoded.size() % 4 != 0)
            throw std::logic_error("an encoding of a length not a multiple of 4: " + shown(input));
        for (QChar c : encoded)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'/' && c != u'=')
                throw std::logic_error("an encoding outside the alphabet: " + shown(input));
        if (base64.DecodeBase64String(encoded) != fromCp936(toCp936(text)))
            throw std::logic_error("decoding an encoding does not give the text back: " + shown(input));
    }
};

} // namespace kovra::test
