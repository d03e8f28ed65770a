#pragma once

// What the crash child writes and the tests check: transaction tx writes crashRowsOf(tx) rows,
// each with a payload of a length given by its numbers, so that a half-written transaction or
// a torn row shows as a wrong count or length.

#include <QString>

namespace kovra::test {

inline const QString CrashSchema = QStringLiteral(
    "CREATE TABLE crash_rows (id INTEGER PRIMARY KEY, tx INTEGER NOT NULL, seq INTEGER NOT NULL, payload TEXT);\n"
    "CREATE TABLE shared_rows (id INTEGER PRIMARY KEY, writer INTEGER NOT NULL, n INTEGER NOT NULL, payload TEXT);\n"
    "CREATE TABLE shared_count (n INTEGER NOT NULL);\n"
    "INSERT INTO shared_count (n) VALUES (0);\n");

inline const QString InsertCrashRow = QStringLiteral("INSERT INTO crash_rows (tx, seq, payload) VALUES (?, ?, ?)");
inline const QString InsertSharedRow = QStringLiteral("INSERT INTO shared_rows (writer, n, payload) VALUES (?, ?, ?)");
inline const QString CountSharedWrite = QStringLiteral("UPDATE shared_count SET n = n + 1");

inline int crashRowsOf(int tx)
{
    return 2 + tx % 9;
}

inline int crashPayloadLength(int tx, int seq)
{
    return 200 + (tx * 131 + seq * 977) % 3000;
}

inline QString crashPayload(int tx, int seq)
{
    return QString(crashPayloadLength(tx, seq), QChar(u'a' + (tx + seq) % 26));
}

} // namespace kovra::test
