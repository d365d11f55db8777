#include "monitor/remote/RemoteAddress.h"
#include "testsupport/FixtureTree.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace moravel;
using moravel::fixtures::FixtureTree;

// Plain http only where nobody else can listen in; https anywhere.
TEST(RemoteAddress, PlainHttpOnlyForThisComputerAndPrivateAddressesTypedAsSuch)
{
    const struct {
        const char* typed;
        const char* accepted;  // the address used, or nothing for a refusal
    } rows[] = {
        {"http://127.0.0.1:9100", "http://127.0.0.1:9100/metrics"},
        {" http://localhost:9100/metrics ", "http://localhost:9100/metrics"},
        {"HTTP://192.168.1.20:9100/", "http://192.168.1.20:9100/metrics"},
        {"http://10.0.0.5:9100/node/metrics#top", "http://10.0.0.5:9100/node/metrics"},
        {"http://172.31.255.1:9100", "http://172.31.255.1:9100/metrics"},
        {"http://[::1]:9100", "http://[::1]:9100/metrics"},
        {"http://[::ffff:192.168.0.9]:9100", "http://[::ffff:192.168.0.9]:9100/metrics"},
        {"https://server.example.org/metrics", "https://server.example.org/metrics"},
        {"http://172.32.0.1:9100", nullptr},
        {"http://203.0.113.7:9100", nullptr},
        {"http://[::ffff:8.8.8.8]:9100", nullptr},
        {"http://homeserver.lan:9100", nullptr},  // a name could resolve anywhere
        {"https://user:secret@server.example.org", nullptr},
        {"ftp://192.168.1.20/metrics", nullptr},
        {"192.168.1.20:9100", nullptr},
        {"http://192.168.1.20:99999", nullptr},
        {"", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const auto result = exporterAddress(QString::fromUtf8(row.typed));
        if (row.accepted) {
            ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << std::get<QString>(result).toStdString();
            EXPECT_EQ(std::get<QUrl>(result).toString(), QString::fromUtf8(row.accepted));
        } else {
            ASSERT_TRUE(std::holds_alternative<QString>(result)) << std::get<QUrl>(result).toString().toStdString();
            EXPECT_FALSE(std::get<QString>(result).isEmpty());
        }
    }
}

// A Prometheus server's address: the same rules, its API's path kept as typed
// (a proxy may serve it under one), marked as a server's in the choice kept.
TEST(RemoteAddress, APrometheusServerFollowsTheSameRules)
{
    const struct {
        const char* typed;
        const char* accepted;
    } rows[] = {
        {"http://10.0.0.5:9090", "http://10.0.0.5:9090"},
        {"prometheus+http://10.0.0.5:9090/", "http://10.0.0.5:9090"},
        {"Prometheus+HTTPS://metrics.example.org/prom/api/v1/query?x=1#y", "https://metrics.example.org/prom"},
        {"prometheus+http://metrics.example.org:9090", nullptr},
        {"prometheus+ftp://10.0.0.5", nullptr},
        {"prometheus+", nullptr},
        {"prometheus+http://10.0.0.5:0", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        const auto result = prometheusAddress(QString::fromUtf8(row.typed));
        if (!row.accepted) {
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_TRUE(std::get<QString>(result).contains(u"server")
                        || std::get<QString>(result).startsWith(u"Plain http"));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<QUrl>(result)) << std::get<QString>(result).toStdString();
        EXPECT_EQ(std::get<QUrl>(result).toString(), QString::fromUtf8(row.accepted));
        const SourceChoice choice{prometheusChoiceText(std::get<QUrl>(result)), {}};
        EXPECT_TRUE(choice.isPrometheusServer());
        EXPECT_EQ(choice.typedAddress(), QString::fromUtf8(row.accepted));
        EXPECT_EQ(SourceChoice::prometheusServer(choice.typedAddress(), {}), choice);
    }
    EXPECT_FALSE((SourceChoice{"http://10.0.0.5:9100/metrics", {}}).isPrometheusServer());
}

// Each refusal says what is wrong with the address typed.
TEST(RemoteAddress, RefusalsNameTheFault)
{
    const std::pair<const char*, const char*> rows[] = {
        {"ftp://192.168.1.20/metrics", "The exporter's address must start with http:// or https://."},
        {"http://192.168.1.20:99999/metrics", "The port in the exporter's address must be a number from 1 to 65535."},
        {"http://192.168.1.20:0", "The port in the exporter's address must be a number from 1 to 65535."},
        {"http://exa mple:9100",
         "The exporter's address is malformed (Invalid hostname (contains invalid characters))."},
    };
    for (const auto& [typed, said] : rows)
        EXPECT_EQ(std::get<QString>(exporterAddress(QString::fromUtf8(typed))), QString::fromUtf8(said)) << typed;
}

// Credentials live in a file of the user's own, and travel only where nobody can read them.
TEST(RemoteAddress, CredentialsComeFromAPrivateFileAndGoOnlyOverHttps)
{
    FixtureTree tree;
    const QUrl https(QStringLiteral("https://server.example.org/metrics"));
    const struct {
        const char* contents;
        QFile::Permissions permissions;
        QUrl url;
        const char* header;  // nothing for a refusal
    } rows[] = {
        {"moravel:s3cret:x\nignored\n", QFile::ReadOwner | QFile::WriteOwner, https, "Basic bW9yYXZlbDpzM2NyZXQ6eA=="},
        {"moravel:s3cret\r\n", QFile::ReadOwner, QUrl("http://127.0.0.1:9100/metrics"), "Basic bW9yYXZlbDpzM2NyZXQ="},
        {"moravel:s3cret\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, https, nullptr},
        {"moravel:s3cret\n", QFile::ReadOwner, QUrl("http://192.168.1.20:9100/metrics"), nullptr},
        {"no colon here\n", QFile::ReadOwner, https, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.contents);
        tree.remove("credentials");
        tree.write("credentials", row.contents);
        QFile::setPermissions(tree.root() + "/credentials", row.permissions);
        const auto result = endpointWithCredentials(row.url, tree.root() + "/credentials");
        if (row.header) {
            ASSERT_TRUE(std::holds_alternative<RemoteEndpoint>(result)) << std::get<QString>(result).toStdString();
            EXPECT_EQ(std::get<RemoteEndpoint>(result).authorization, QByteArray(row.header));
        } else {
            EXPECT_TRUE(std::holds_alternative<QString>(result));
        }
    }
    tree.makeFifo("fifo");
    for (const char* path : {"/fifo", "/missing", ""}) {
        const auto result = endpointWithCredentials(https, path[0] ? tree.root() + path : QString());
        EXPECT_EQ(std::holds_alternative<QString>(result), path[0] != '\0') << path;
    }
}
