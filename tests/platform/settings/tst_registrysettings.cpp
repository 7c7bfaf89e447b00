// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "platform/settings/RegistrySettings.h"

using settings::RegistrySettings;

// Checks RegistrySettings through an INI file: values go in through the store's write calls or as
// raw text, and come back through its read calls or a plain QSettings. QtTest runs init() before
// each test function, and before each row of a data-driven one, so a run works on a file name of
// its own and no value leaks into the next. The slots ending in _data supply the rows for the slot
// of the same name.
class TestRegistrySettings : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // The folder lives as long as the test object, so the counter is what keeps runs apart:
        // the first gets Zolvo13-1.conf, the second Zolvo13-2.conf.
        file_ = dir_.filePath(QStringLiteral("Zolvo13-%1.conf").arg(++count_));
    }

    void booleansReadFromStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << "1" << false << true;
        QTest::newRow("any non-zero") << "7" << false << true;
        QTest::newRow("negative") << "-1" << false << true;
        QTest::newRow("zero") << "0" << true << false;
        // Text that is not a number gives the caller's default, not false. This row cannot show
        // that, since both are false here; the next one, with default true, can.
        QTest::newRow("not a number") << "yes" << false << false;
        QTest::newRow("not a number, default true") << "no" << true << true;
    }

    void booleansReadFromStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        RegistrySettings store(file_);
        // Going through writeString puts text in the store that is neither of the 1 and 0 written
        // by writeBool, such as 7 or yes.
        store.writeString(QStringLiteral("BarCode"), QStringLiteral("Enabled"), stored);
        QCOMPARE(store.readBool(QStringLiteral("BarCode"), QStringLiteral("Enabled"), defaultValue),
                 expected);
    }

    void missingValueGivesTheDefault()
    {
        RegistrySettings store(file_);
        QCOMPARE(
            store.readBool(QStringLiteral("Options"), QStringLiteral("BackupAppendDateTime"), true),
            true);
        QCOMPARE(
            store.readInteger(QStringLiteral("Forms"), QStringLiteral("InvtList_LPanelWidth"), 315),
            315);
        QCOMPARE(store.readString(QStringLiteral("BarCode"), QStringLiteral("Prefix"),
                                  QStringLiteral("F7")),
                 QStringLiteral("F7"));
        // Reading with a default must not store that default, so the value is still absent after
        // the readString call above.
        QVERIFY(!store.valueExists(QStringLiteral("BarCode"), QStringLiteral("Prefix")));
    }

    // Another program (or the next run) must find text values on disk straight after a write.
    void valuesReachTheDiskAsText()
    {
        RegistrySettings store(file_);
        store.writeInteger(QStringLiteral("Screen"), QStringLiteral("SCR_HSize"), 1024);
        store.writeBool(QStringLiteral("Screen"), QStringLiteral("DocAutoSerialNo"), true);
        store.writeBool(QStringLiteral("Tips"), QStringLiteral("SupressTips"), false);

        // QSettings addresses an INI value as group/key, so section Screen and name SCR_HSize are
        // read as Screen/SCR_HSize.
        const QSettings onDisk(file_, QSettings::IniFormat);
        QCOMPARE(onDisk.value(QStringLiteral("Screen/SCR_HSize")).toString(),
                 QStringLiteral("1024"));
        QCOMPARE(onDisk.value(QStringLiteral("Screen/DocAutoSerialNo")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(onDisk.value(QStringLiteral("Tips/SupressTips")).toString(), QStringLiteral("0"));

        const RegistrySettings again(file_);
        QCOMPARE(again.readInteger(QStringLiteral("Screen"), QStringLiteral("SCR_HSize"), 0), 1024);
        QCOMPARE(again.readBool(QStringLiteral("Screen"), QStringLiteral("DocAutoSerialNo"), false),
                 true);
    }

    // Registry names ignore letter case; a second spelling must not make a second value.
    void namesIgnoreLetterCase()
    {
        RegistrySettings store(file_);
        store.writeString(QStringLiteral("Email"), QStringLiteral("FromEmail"),
                          QStringLiteral("a@b.com"));
        store.writeString(QStringLiteral("email"), QStringLiteral("FROMEMAIL"),
                          QStringLiteral("c@d.com"));
        // A third spelling reads the value of the second write, while names() below still lists
        // the spelling of the first.
        QCOMPARE(store.readString(QStringLiteral("EMAIL"), QStringLiteral("fromemail"), QString()),
                 QStringLiteral("c@d.com"));
        QCOMPARE(store.names(QStringLiteral("Email")), QStringList{QStringLiteral("FromEmail")});
    }

    // QSettings turns an unquoted comma into a list; the store must still give the text.
    void handEditedCommaStaysText()
    {
        QFile file(file_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Email]\nFromName=Smith, Jones and Co\n");
        // Closing flushes the buffered bytes, so the store opened next finds the line in the file.
        file.close();
        const RegistrySettings store(file_);
        QCOMPARE(store.readString(QStringLiteral("Email"), QStringLiteral("FromName"), QString()),
                 QStringLiteral("Smith, Jones and Co"));
    }

    void eraseSectionRemovesItsValues()
    {
        RegistrySettings store(file_);
        store.writeBool(QStringLiteral("Tips"), QStringLiteral("NewDocument"), true);
        store.writeBool(QStringLiteral("Tips"), QStringLiteral("NewCustomer"), true);
        store.eraseSection(QStringLiteral("Tips"));
        QVERIFY(!store.sectionExists(QStringLiteral("Tips")));
        // The stored value was true and the default is false, so a result of false has to come
        // from the default.
        QCOMPARE(store.readBool(QStringLiteral("Tips"), QStringLiteral("NewDocument"), false),
                 false);
    }

private:
    QTemporaryDir dir_;
    QString file_;
    int count_ = 0;
};

QTEST_GUILESS_MAIN(TestRegistrySettings)
#include "tst_registrysettings.moc"
