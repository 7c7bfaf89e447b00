// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/settings/Error.h"
#include "platform/settings/IniFile.h"

using settings::IniFile;

namespace {

QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("GridSettings-%1.ini").arg(++m_count));
    }

    // A rewrite must leave what it does not change exactly as it was.
    void writeKeepsOrderCaseAndComments()
    {
        writeAll(m_file, "; grid layouts\r\n"
                         "[DocType1]\r\n"
                         "Col_Qty=40\r\n"
                         "col_Description=200\r\n"
                         "\r\n"
                         "[SMTPServer]\r\n"
                         "ActiveSMTPServerID=260101ABCDEF\r\n");
        IniFile ini(m_file);
        ini.writeString(QStringLiteral("doctype1"), QStringLiteral("COL_QTY"),
                        QStringLiteral("55"));
        ini.writeString(QStringLiteral("DocType1"), QStringLiteral("Col_Amount"),
                        QStringLiteral("80"));
        ini.writeString(QStringLiteral("DocType5"), QStringLiteral("Col_Qty"),
                        QStringLiteral("30"));

        QCOMPARE(readAll(m_file), QByteArray("; grid layouts\n"
                                             "[DocType1]\n"
                                             "Col_Qty=55\n"
                                             "col_Description=200\n"
                                             "Col_Amount=80\n"
                                             "\n"
                                             "[SMTPServer]\n"
                                             "ActiveSMTPServerID=260101ABCDEF\n"
                                             "[DocType5]\n"
                                             "Col_Qty=30\n"));
        const IniFile again(m_file);
        QCOMPARE(again.sections(),
                 (QStringList{QStringLiteral("DocType1"), QStringLiteral("SMTPServer"),
                              QStringLiteral("DocType5")}));
        QCOMPARE(again.names(QStringLiteral("DocType1")),
                 (QStringList{QStringLiteral("Col_Qty"), QStringLiteral("col_Description"),
                              QStringLiteral("Col_Amount")}));
    }

    void readsValuesAsText_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("number") << QByteArray("Value=12") << "12" << 12 << true;
        QTest::newRow("spaces around") << QByteArray("  Value =  7  ") << "7" << 7 << true;
        QTest::newRow("zero") << QByteArray("Value=0") << "0" << 0 << false;
        QTest::newRow("text") << QByteArray("Value=abc") << "abc" << -1 << true;
        QTest::newRow("equals in value") << QByteArray("Value=a=b") << "a=b" << -1 << true;
        QTest::newRow("missing") << QByteArray("Other=1") << "default" << -1 << true;
    }

    void readsValuesAsText()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        writeAll(m_file, "[Settings]\n" + line + "\n");
        const IniFile ini(m_file);
        const QString section = QStringLiteral("settings");
        const QString name = QStringLiteral("VALUE");
        QCOMPARE(ini.readString(section, name, QStringLiteral("default")), text);
        QCOMPARE(ini.readInteger(section, name, -1), integer);
        QCOMPARE(ini.readBool(section, name, true), boolean);
    }

    // Connection files carried from Windows computers are often in the ANSI code page.
    void readsLatin1Files()
    {
        writeAll(m_file, "[Connection]\nName=Caf\xe9 M\xfcller\n");
        const IniFile ini(m_file);
        QCOMPARE(ini.readString(QStringLiteral("Connection"), QStringLiteral("Name"), QString()),
                 QStringLiteral("Caf\u00e9 M\u00fcller"));
    }

    void missingFileIsCreatedOnFirstWrite()
    {
        IniFile ini(m_file);
        QVERIFY(ini.sections().isEmpty());
        ini.writeBool(QStringLiteral("Options"), QStringLiteral("Enabled"), true);
        QCOMPARE(readAll(m_file), QByteArray("[Options]\nEnabled=1\n"));
    }

    void deleteKeyAndEraseSection()
    {
        writeAll(m_file, "[A]\nx=1\ny=2\n[B]\nz=3\n");
        IniFile ini(m_file);
        ini.deleteKey(QStringLiteral("a"), QStringLiteral("X"));
        ini.eraseSection(QStringLiteral("b"));
        QCOMPARE(readAll(m_file), QByteArray("[A]\ny=2\n"));
    }

    // A line break in a value would smuggle a new name into the file.
    void refusesLineBreaksInValues()
    {
        IniFile ini(m_file);
        QVERIFY_THROWS_EXCEPTION(settings::Error,
                                 ini.writeString(QStringLiteral("A"), QStringLiteral("x"),
                                                 QStringLiteral("1\nAdmin=1")));
        QVERIFY(!QFile::exists(m_file));
    }

    void unwritableFileReportsAnError()
    {
        IniFile ini(m_dir.filePath(QStringLiteral("no-such-folder/Admin.ini")));
        QVERIFY_THROWS_EXCEPTION(settings::Error,
                                 ini.writeString(QStringLiteral("SMTPServer"),
                                                 QStringLiteral("ActiveSMTPServerID"),
                                                 QStringLiteral("1")));
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    int m_count = 0;
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
