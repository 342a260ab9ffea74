/*
 * Checks which addresses may be fetched for a page title, and how a page's HTML becomes a title
 * and a Markdown link. The address rule works in layers: isFetchable judges a URL by its text,
 * isRefusedAddress judges one numeric address, and fetchableAddresses resolves the host and yields
 * a list only if no address in it is refused. The resolver can be passed in, so the tests on names
 * can supply fixed answers without a DNS query.
 */
#include "vault/LinkTitle.h"

#include <gtest/gtest.h>

using namespace zelk;

namespace {
QUrl url(const char *text) { return QUrl(QString::fromUtf8(text)); }
QString str(const char *text) { return QString::fromUtf8(text); }
} // namespace

TEST(LinkTitle, GuardByAddressText)
{
    const struct { const char *url; bool fetchable; } cases[] = {
        {"https://example.com/page", true},
        {"http://93.184.216.34/", true},
        {"https://[2606:4700::1111]/", true},
        {"https://172.32.0.1/", true},
        {"https://169.1.1.1/", true},
        // The shared address space 100.64.0.0/10 is a carrier's or a private network's, not the web.
        {"https://100.63.255.255/", true},
        {"https://100.64.0.1/", false},
        {"https://100.127.255.255/", false},
        {"https://100.128.0.1/", true},
        {"ftp://example.com/", false},
        {"file:///etc/passwd", false},
        {"example.com", false},
        {"http://LocalHost/", false},
        {"http://printer.local/", false},
        {"http://[::1]/", false},
        {"http://10.1.2.3/", false},
        {"http://127.0.0.1:8080/", false},
        {"http://0.0.0.0/", false},
        {"http://169.254.1.1/", false},
        {"http://172.16.0.1/", false},
        {"http://172.31.255.255/", false},
        {"http://192.168.1.1/", false},
        {"http://10.a.0.0.1/", false},
        {"http://https/", true},
        // Other spellings of refused addresses.
        {"http://localhost./", false},
        {"http://printer.local./", false},
        {"http://127.1/", false},
        {"http://2130706433/", false},
        {"http://[::ffff:127.0.0.1]/", false},
        {"http://[::ffff:c0a8:101]/", false},
        {"http://[0:0:0:0:0:0:0:1]/", false},
        {"http://[::]/", false},
        {"http://[::ffff:8.8.8.8]/", true},
        {"http://[::1%25lo]/", false},
        {"http://[::ffff:127.0.0.1%25eth0]/", false},
        {"http://[2606:4700::1111%25eth0]/", true},
        // The local network in IPv6: link-local, unique-local and the old site-local block, and
        // multicast in both families.
        {"http://[fe80::1]/", false},
        {"http://[FEBF:ffff::1]/", false},
        {"http://[fe80::1%25eth0]/", false},
        {"http://[fd12:3456:789a::1]/", false},
        {"http://[fc00::1]/", false},
        {"http://[fec0::1]/", false},
        {"http://[feff::1]/", false},
        {"http://[ff02::1]/", false},
        {"http://[ff05::2]/", false},
        {"http://224.0.0.251/", false},
        {"http://239.255.255.250/", false},
        {"http://[::ffff:224.0.0.1]/", false},
        {"http://[fe00::1]/", true},
        {"http://[fb00::1]/", true},
        {"http://223.255.255.255/", true},
        {"http://240.0.0.1/", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkTitle::isFetchable(url(c.url)), c.fetchable) << c.url;
}

TEST(LinkTitle, RefusedAddresses)
{
    // These are bare addresses as a resolver gives them, so a zone follows a plain "%". The row
    // for example.com shows that text which is no address yields false; false therefore does not
    // mean that a name may be fetched, only its resolved addresses can tell.
    const struct { const char *address; bool refused; } cases[] = {
        {"127.0.0.1", true}, {"127.255.0.9", true}, {"10.0.0.1", true}, {"192.168.0.4", true},
        {"172.20.1.1", true}, {"169.254.0.1", true}, {"0.1.2.3", true}, {"::1", true}, {"::", true},
        {"::ffff:10.0.0.1", true}, {"::1%lo", true},
        {"fe80::1", true}, {"fe80::aa:bbff:fecc:ddee%eth0", true}, {"febf::1", true}, {"fd00::1", true},
        {"fc01::1", true}, {"fec0::1", true}, {"ff02::fb", true}, {"ff0e::1", true},
        {"224.0.0.1", true}, {"239.1.2.3", true}, {"::ffff:239.1.2.3", true},
        {"fe00::1", false}, {"fbff::1", false}, {"223.1.2.3", false},
        {"8.8.8.8", false}, {"172.15.0.1", false}, {"2606:4700::1111", false}, {"::ffff:1.1.1.1", false},
        {"example.com", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinkTitle::isRefusedAddress(str(c.address)), c.refused) << c.address;
}

TEST(LinkTitle, ResolvesNamesBeforeTheyAreFetched)
{
    // A name that resolves to this machine is refused even when its text looks harmless.
    const QStringList local = LinkTitle::resolve(QStringLiteral("localhost"));
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(local.isEmpty());
    for (const QString &address : local)
        EXPECT_TRUE(LinkTitle::isRefusedAddress(address)) << address.toStdString();
    EXPECT_FALSE(LinkTitle::fetchableAddresses(url("http://localhost/")));

    // A literal address is its own and only result; an IPv6 one comes back without the URL's
    // brackets.
    EXPECT_EQ(LinkTitle::fetchableAddresses(url("https://93.184.216.34/x")), QStringList{str("93.184.216.34")});
    EXPECT_EQ(LinkTitle::fetchableAddresses(url("https://[2606:4700::1111]/")), QStringList{str("2606:4700::1111")});
    // The checks on the URL's text apply here too: a mapped loopback address and a scheme other
    // than http or https give no result.
    EXPECT_FALSE(LinkTitle::fetchableAddresses(url("http://[::ffff:127.0.0.1]/")));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(url("ftp://93.184.216.34/")));
    EXPECT_TRUE(LinkTitle::resolve(QString()).isEmpty());
}

TEST(LinkTitle, NamesAreJudgedByEveryAddressTheyResolveTo)
{
    // Builds a resolver that gives the same answer for any name. The list is captured by value
    // because the returned lambda outlives the parameter.
    const auto answering = [](QStringList addresses) {
        return [addresses](const QString &) { return addresses; };
    };
    const QUrl intranet = url("https://wiki.example.com/start");
    // The URL passes the text check, so the refusals below can come only from the resolved
    // addresses.
    ASSERT_TRUE(LinkTitle::isFetchable(intranet));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({str("192.168.4.2")})));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({str("93.184.216.34"), str("127.0.0.2")})));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({str("::ffff:10.1.1.1")})));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({str("2606:4700::1111"), str("fe80::5%eth0")})));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({str("fd00:1::7")})));
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({str("224.0.0.251")})));
    // A name without addresses gives no value, not an empty list.
    EXPECT_FALSE(LinkTitle::fetchableAddresses(intranet, answering({})));
    // Accepted addresses come back complete and in the resolver's order.
    EXPECT_EQ(LinkTitle::fetchableAddresses(intranet, answering({str("93.184.216.34"), str("2606:4700::1111")})),
              (QStringList{str("93.184.216.34"), str("2606:4700::1111")}));
}

TEST(LinkTitle, ParsesTheTitle)
{
    // nullopt means that no title is found, which covers empty, blank and unclosed elements.
    // &nbsp; and &#160; stay as written because they are not among the decoded entities.
    // "&amp;lt;" ends up as "<": &amp; is decoded first, and the "&lt;" this leaves is decoded
    // after it.
    const struct { const char *html; std::optional<const char *> title; } cases[] = {
        {"<html><HEAD><TITLE lang=\"en\">Big\n   News\t today</TITLE>", "Big News today"},
        {"<title>Tom &amp; Jerry &quot;live&quot; &#39;now&apos;</title>", "Tom & Jerry \"live\" 'now'"},
        {"<title>a&nbsp;b &#160;</title>", "a&nbsp;b &#160;"},
        {"<title>&amp;lt;b&amp;gt;</title>", "<b>"},
        {"<title></title>", std::nullopt},
        {"<title> \n\t </title>", std::nullopt},
        {"<title>Unclosed", std::nullopt},
        {"<p>No title</p>", std::nullopt},
        {"<title", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto title = LinkTitle::parse(str(c.html));
        if (c.title)
            EXPECT_EQ(title, std::optional<QString>(str(*c.title))) << c.html;
        else
            EXPECT_FALSE(title) << c.html;
    }
}

TEST(LinkTitle, CutsLongTitlesByCharacters)
{
    // An "e" with a combining accent is one visible character in two UTF-16 units, so the 200
    // characters below take 400 units.
    const QString word = QStringLiteral("e\u0301");
    QString long200;
    for (int i = 0; i < 200; ++i)
        long200 += word;
    const auto title = LinkTitle::parse(QStringLiteral("<title>") + long200 + QStringLiteral("</title>"));
    ASSERT_TRUE(title);
    // 240 units are 120 whole characters, and the last "e" keeps its accent.
    EXPECT_EQ(*title, long200.left(240));
}

TEST(LinkTitle, MarkdownLink)
{
    // Square brackets in the title would upset the link's label, so they become round ones,
    // unpaired ones included. The address keeps its balanced parentheses.
    EXPECT_EQ(LinkTitle::markdown(str("Guide [beta] ]["), str("https://x.org/a_(b)")),
              str("[Guide (beta) )(](https://x.org/a_(b))"));
}
