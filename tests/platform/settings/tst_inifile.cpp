// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/settings/Error.h"
#include "platform/settings/IniFile.h"

using settings::IniFile;

namespace {

// Checks IniFile by its effect on real files: a test writes raw bytes or starts with no file,
// works through IniFile, then compares the values read or the bytes on disk. init() gives each run
// a new file name in one shared directory, so nothing leaks in from an earlier test. The bytes are
// compared while the IniFile object still lives, so a change has to reach the disk at once,
// without a separate save call.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// WriteOnly truncates, so the file holds just these bytes, and they are flushed when the QFile
// goes out of scope. A failing QVERIFY marks the test as failed but returns from this helper
// alone.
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
    // Qt Test calls this before each test function and each data row. It sets a name but creates
    // no file, which missingFileIsCreatedOnFirstWrite() and refusesLineBreaksInValues() rely on.
    void init()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("GridSettings-%1.ini").arg(++count_));
    }

    // A rewrite must leave what it does not change exactly as it was.
    void writeKeepsOrderCaseAndComments()
    {
        writeAll(file_, "; grid layouts\r\n"
                        "[DocType1]\r\n"
                        "Col_Qty=40\r\n"
                        "col_Description=200\r\n"
                        "\r\n"
                        "[SMTPServer]\r\n"
                        "ActiveSMTPServerID=260101ABCDEF\r\n");
        IniFile ini(file_);
        // Sections and names match whatever their case: this changes the Col_Qty line, which keeps
        // its own spelling.
        ini.writeString(QStringLiteral("doctype1"), QStringLiteral("COL_QTY"),
                        QStringLiteral("55"));
        // A new name goes after the last entry of its section, before the blank line that closes
        // it. A new section goes to the end of the file.
        ini.writeString(QStringLiteral("DocType1"), QStringLiteral("Col_Amount"),
                        QStringLiteral("80"));
        ini.writeString(QStringLiteral("DocType5"), QStringLiteral("Col_Qty"),
                        QStringLiteral("30"));

        // Line ends are the exception to the rule above: CR LF comes in and LF goes out.
        QCOMPARE(readAll(file_), QByteArray("; grid layouts\n"
                                            "[DocType1]\n"
                                            "Col_Qty=55\n"
                                            "col_Description=200\n"
                                            "Col_Amount=80\n"
                                            "\n"
                                            "[SMTPServer]\n"
                                            "ActiveSMTPServerID=260101ABCDEF\n"
                                            "[DocType5]\n"
                                            "Col_Qty=30\n"));
        // A second object has to read the file anew, so sections and names come from the disk and
        // keep their order.
        const IniFile again(file_);
        QCOMPARE(again.sections(),
                 (QStringList{QStringLiteral("DocType1"), QStringLiteral("SMTPServer"),
                              QStringLiteral("DocType5")}));
        QCOMPARE(again.names(QStringLiteral("DocType1")),
                 (QStringList{QStringLiteral("Col_Qty"), QStringLiteral("col_Description"),
                              QStringLiteral("Col_Amount")}));
    }

    // The test reads with the defaults "default", -1 and true, and the missing name gets all of
    // them back. Text that is no number gives the integer default, so abc reads as -1. In a=b the
    // first equals sign ends the name and the second belongs to the value.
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
        writeAll(file_, "[Settings]\n" + line + "\n");
        const IniFile ini(file_);
        const QString section = QStringLiteral("settings");
        const QString name = QStringLiteral("VALUE");
        QCOMPARE(ini.readString(section, name, QStringLiteral("default")), text);
        QCOMPARE(ini.readInteger(section, name, -1), integer);
        QCOMPARE(ini.readBool(section, name, true), boolean);
    }

    // Connection files carried from Windows computers are often in the ANSI code page.
    void readsLatin1Files()
    {
        // The bytes E9 and FC are accented letters in Latin-1 but do not form valid UTF-8 here, so
        // a reader that knew UTF-8 alone would lose them.
        writeAll(file_, "[Connection]\nName=Caf\xe9 M\xfcller\n");
        const IniFile ini(file_);
        QCOMPARE(ini.readString(QStringLiteral("Connection"), QStringLiteral("Name"), QString()),
                 QStringLiteral("Caf\u00e9 M\u00fcller"));
    }

    // A file that does not exist reads as one with no sections, not as an error. The bool true is
    // stored as 1.
    void missingFileIsCreatedOnFirstWrite()
    {
        IniFile ini(file_);
        QVERIFY(ini.sections().isEmpty());
        ini.writeBool(QStringLiteral("Options"), QStringLiteral("Enabled"), true);
        QCOMPARE(readAll(file_), QByteArray("[Options]\nEnabled=1\n"));
    }

    // Erasing a section takes its header along with its entries, while [A] stays with the name
    // that is left.
    void deleteKeyAndEraseSection()
    {
        writeAll(file_, "[A]\nx=1\ny=2\n[B]\nz=3\n");
        IniFile ini(file_);
        ini.deleteKey(QStringLiteral("a"), QStringLiteral("X"));
        ini.eraseSection(QStringLiteral("b"));
        QCOMPARE(readAll(file_), QByteArray("[A]\ny=2\n"));
    }

    // A line break in a value would smuggle a new name into the file.
    void refusesLineBreaksInValues()
    {
        IniFile ini(file_);
        QVERIFY_THROWS_EXCEPTION(settings::Error,
                                 ini.writeString(QStringLiteral("A"), QStringLiteral("x"),
                                                 QStringLiteral("1\nAdmin=1")));
        // The refusal has to come before the file is touched, so no file may exist afterwards.
        QVERIFY(!QFile::exists(file_));
    }

    // The constructor stands outside the macro, so it must accept the path; the error is due at
    // the write, which would otherwise lose the value without a word.
    void unwritableFileReportsAnError()
    {
        IniFile ini(dir_.filePath(QStringLiteral("no-such-folder/Admin.ini")));
        QVERIFY_THROWS_EXCEPTION(settings::Error,
                                 ini.writeString(QStringLiteral("SMTPServer"),
                                                 QStringLiteral("ActiveSMTPServerID"),
                                                 QStringLiteral("1")));
    }

private:
    // Lives as long as the test object and is shared by its tests; what keeps them apart is the
    // number in the file name.
    QTemporaryDir dir_;
    QString file_;
    int count_ = 0;
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
