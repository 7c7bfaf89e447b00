// SPDX-License-Identifier: LicenseRef-Quorvane-Proprietary
// Address lists as users type them, and the fake transport that window tests rely on.
#include <thread>

#include <QTest>

#include "platform/mail/FakeTransport.h"

using namespace mail;

// Checks the text and message side of mail without a network: address lists are parsed and
// formatted, a message is turned into MIME, and the fake transport is put through its paces. Table
// functions ending in _data feed rows to the slot of the same name, and a formatted address is fed
// back to the parser so the two stay in step. The fake transport test is one long sequence on a
// single session, so its later counts depend on the earlier sends.
class TestMailMessage : public QObject {
    Q_OBJECT

private slots:
    void parseAddressList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("addresses"); // empty: refused
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one") << " a@b.com " << QStringList{"a@b.com"} << QStringList{""};
        // Empty entries between separators are skipped, so four separators around two addresses
        // still give a list of two.
        QTest::newRow("commas, semicolons, blanks")
            << "a@b.com,; c@d.org ;" << QStringList{"a@b.com", "c@d.org"} << QStringList{"", ""};
        // A comma inside quotes belongs to the name and does not split the entry, and the quotes
        // themselves are dropped.
        QTest::newRow("names") << "Ann Lee <ann@x.com>, \"Smith, John\" <js@y.com>"
                               << QStringList{"ann@x.com", "js@y.com"}
                               << QStringList{"Ann Lee", "Smith, John"};
        QTest::newRow("line break in the text")
            << "a@b.com\r\n, c@d.org" << QStringList{"a@b.com", "c@d.org"} << QStringList{"", ""};
        QTest::newRow("no at sign") << "alice" << QStringList{} << QStringList{};
        QTest::newRow("space inside") << "al ice@b.com" << QStringList{} << QStringList{};
        QTest::newRow("empty domain part") << "a@b..com" << QStringList{} << QStringList{};
        QTest::newRow("two at signs") << "a@b@c.com" << QStringList{} << QStringList{};
    }
    void parseAddressList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, names);
        // A refused text must throw. Returning an empty list would not do, because callers could
        // not tell it from a list that was read.
        if (addresses.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(MailError, mail::parseAddressList(text));
            return;
        }
        QList<Address> list = mail::parseAddressList(text);
        // Comparing the sizes first ends the test on a mismatch, so the loop never indexes past
        // the expected lists.
        QCOMPARE(list.size(), addresses.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            QCOMPARE(list.at(i).address, addresses.at(i));
            QCOMPARE(list.at(i).name, names.at(i));
        }
    }

    void displayText()
    {
        QList<Address> list = {{QStringLiteral("Ann"), QStringLiteral("ann@x.com")},
                               {QString(), QStringLiteral("bob@y.com")}};
        // In a list, an address without a name stands bare, whereas formatAddress alone puts it in
        // angle brackets.
        QCOMPARE(formatAddressList(list), QStringLiteral("\"Ann\" <ann@x.com>, bob@y.com"));
    }

    // What formatAddress writes, the parser reads back as the same name and address.
    void formatAddressReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Ann Lee"
                               << "ann@x.com"
                               << "\"Ann Lee\" <ann@x.com>";
        QTest::newRow("no name") << ""
                                 << "ann@x.com"
                                 << "<ann@x.com>";
        // Without an address the name is dropped too, and the reading function stops before
        // parsing because there is nothing to read back.
        QTest::newRow("no address") << "Ann Lee"
                                    << ""
                                    << "";
        QTest::newRow("quote in the name") << "Ann \"The Boss\" Lee"
                                           << "ann@x.com"
                                           << "\"Ann \\\"The Boss\\\" Lee\" <ann@x.com>";
        // The name is Lee\, Ann with one backslash. It is doubled in the quoted text, and the
        // comma needs only the quotes.
        QTest::newRow("backslash and comma") << "Lee\\, Ann"
                                             << "ann@x.com"
                                             << "\"Lee\\\\, Ann\" <ann@x.com>";
        QTest::newRow("non-ASCII") << "Zoë Ångström"
                                   << "zoe@x.com"
                                   << "\"Zoë Ångström\" <zoe@x.com>";
    }
    void formatAddressReadsBack()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, text);
        QCOMPARE(formatAddress(name, address), text);
        if (address.isEmpty())
            return;
        // Followed by a second address, so a quote left open would swallow it.
        const QList<Address> list = mail::parseAddressList(text + QStringLiteral(", b@y.com"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).name, name);
        QCOMPARE(list.at(0).address, address);
        QCOMPARE(formatAddressList(list), text.startsWith(QLatin1Char('<'))
                                              ? address + QStringLiteral(", b@y.com")
                                              : text + QStringLiteral(", b@y.com"));
    }

    void internationalAddresses()
    {
        MailMessage m;
        m.from.address = QStringLiteral("me@x.com");
        m.to = {{QString(), QStringLiteral("anna@bücher.de")}};
        m.htmlBody = QStringLiteral("<p>x</p>");
        // A non-ASCII domain is converted to its ASCII form, in the envelope as well as in the To
        // header.
        QCOMPARE(m.envelopeRecipients(), QStringList{QStringLiteral("anna@xn--bcher-kva.de")});
        QVERIFY(m.writeMime().contains("To: anna@xn--bcher-kva.de\r\n"));
        // Only the domain has such an ASCII form. A non-ASCII character before the at sign makes
        // check() throw.
        m.to = {{QString(), QStringLiteral("jörg@x.de")}};
        QVERIFY_THROWS_EXCEPTION(MailError, m.check());
    }

    void statusLogKeepsTheNewestLines()
    {
        QStringList log;
        for (int i = 1; i <= 250; ++i)
            appendStatusLine(log, QString::number(i));
        QCOMPARE(log.size(), 201);
        QCOMPARE(log.first(), QStringLiteral("50"));
        QCOMPARE(log.last(), QStringLiteral("250"));
    }

    void fakeTransportHoldsFailsAndAborts()
    {
        FakeTransport fake;
        MailMessage m;
        m.from.address = QStringLiteral("me@x.com");
        m.to = {{QString(), QStringLiteral("you@y.com")}};
        m.bcc = {{QString(), QStringLiteral("hidden@y.com")}};
        m.htmlBody = QStringLiteral("<p>x</p>");

        SmtpSettings settings;
        settings.host = QStringLiteral("smtp.x.com");
        auto session = fake.open(settings);
        // The prepared failure is used up by one send: the first throws and leaves its reply on
        // the session, the second goes through. One recorded message then shows that the failed
        // one was not kept.
        fake.failNext(MailError::Kind::Refused, QStringLiteral("Refused"),
                      QStringLiteral("554 no"));
        QVERIFY_THROWS_EXCEPTION(MailError, session->send(m));
        QCOMPARE(session->lastReply(), QStringLiteral("554 no"));
        session->send(m);
        QCOMPARE(fake.sent().size(), 1);
        QCOMPARE(fake.sent().at(0).envelopeRecipients,
                 QStringList({QStringLiteral("you@y.com"), QStringLiteral("hidden@y.com")}));
        // The blind copy recipient is in the envelope but must not appear anywhere in the message
        // bytes.
        QVERIFY(!fake.sent().at(0).bytes.contains("hidden@y.com"));

        // While held, send() blocks, so it runs on its own thread and abort() comes from this one.
        // Waiting for waiting() first makes sure the abort meets a send in progress.
        fake.hold(true);
        bool aborted = false;
        std::thread sender([&] {
            try {
                session->send(m);
            } catch (const MailError& e) {
                aborted = e.kind() == MailError::Kind::Aborted;
            }
        });
        QTRY_VERIFY(fake.waiting());
        session->abort();
        // Joining before the flag is read is what allows it to be a plain bool.
        sender.join();
        QVERIFY(aborted);
        QCOMPARE(fake.sent().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMailMessage)
#include "tst_mailmessage.moc"
