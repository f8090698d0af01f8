#pragma once

// vzv1 packages made by python3 (zipfile, Blowfish-CBC through OpenSSL's legacy provider) and signed by the openssl
// program with the tests' own key, from make_vzv1_package.py beside this file.

#include "libcore/license/data_signing_key.h"
#include "libcore/misc/simple_ciphers_key.h"
#include "tests/support/shared_fixture.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace vzv1_test {

struct Member
{
    std::string name;
    QByteArray bytes;
};

inline std::string sourceDir()
{
    char const* dir = std::getenv("VZ_SOURCE_DIR");
    return dir ? dir : ".";
}

inline std::string signingKey()
{
    return sourceDir() + "/tests/libcore/license/test_signing_key.pem";
}

// Whether the build verifies with the public half of the tests' key (a distributor's build does not).
inline bool buildVerifiesTestSignatures()
{
    auto const derived = test_support::runCommand({"openssl", "pkey", "-in", signingKey(), "-pubout"});
    return derived.status == 0 && QByteArray::fromStdString(derived.output).trimmed() ==
                                      QByteArray(core::license::build::VerificationKeyPem).replace('\r', "").trimmed();
}

inline QByteArray imageBytes(QColor const& color, QSize size, char const* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An "Effect.xml" as the packages write it, one attribute per line; the pairs are (name, value as written).
inline QByteArray effectXml(std::vector<std::pair<std::string, std::string>> const& attributes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Effect>\r\n";
    for (auto const& [name, value] : attributes)
        xml += "  <Attribute n=\"" + name + "\" v=\"" + value + "\" />\r\n";
    xml += "</Effect>\r\n";
    return QByteArray::fromStdString(xml);
}

inline QByteArray standardXml(std::string const& subcategory = "Flags")
{
    return effectXml({{"Name", "Flag &amp; Pole"},
                      {"Category", "Objects"},
                      {"Subcategory", subcategory},
                      {"Author", "Jane Roe"},
                      {"CreationDate", "04.05.2012 10:11"}});
}

class PackageMaker
{
public:
    // A package of the members, in order; options go to the script as they are.
    QByteArray package(std::vector<Member> const& members, std::vector<std::string> const& options = {})
    {
        std::vector<std::string> arguments = baseArguments();
        arguments.push_back("--blowfish-key");
        arguments.push_back(core::misc::blowfish::build::KeyHex);
        arguments.insert(arguments.end(), options.begin(), options.end());
        for (auto const& member : members) {
            auto const file = folder.path() / ("member" + std::to_string(counter++));
            test_support::writeFile(file, member.bytes.toStdString());
            inputs.push_back(file);
            arguments.push_back(member.name + "=" + file.string());
        }
        return run(arguments);
    }

    // The bytes followed by their signature, nothing else.
    QByteArray signedBody(QByteArray const& body)
    {
        auto const file = folder.path() / ("body" + std::to_string(counter++));
        test_support::writeFile(file, body.toStdString());
        inputs.push_back(file);
        auto arguments = baseArguments();
        arguments.push_back("--body");
        arguments.push_back(file.string());
        return run(arguments);
    }

    // An enciphered package whose archive is the given bytes.
    QByteArray packageOfRawArchive(QByteArray const& archive, std::vector<std::string> const& options = {})
    {
        auto const file = folder.path() / ("raw" + std::to_string(counter++));
        test_support::writeFile(file, archive.toStdString());
        inputs.push_back(file);
        std::vector<std::string> all{"--raw", file.string()};
        all.insert(all.end(), options.begin(), options.end());
        return package({}, all);
    }

    // What `openssl dgst -sha256 -verify` says of the last 256 bytes as the signature of the rest.
    bool opensslVerifies(QByteArray const& file)
    {
        if (file.size() <= 256)
            return false;
        auto const input = folder.path() / "checked";
        auto const signature = folder.path() / "checked.sig";
        auto const publicKey = folder.path() / "public.pem";
        auto const derived = test_support::runCommand({"openssl", "pkey", "-in", signingKey(), "-pubout"});
        test_support::writeFile(publicKey, derived.output);
        test_support::writeFile(input, file.left(file.size() - 256).toStdString());
        test_support::writeFile(signature, file.right(256).toStdString());
        return test_support::runCommand({"openssl", "dgst", "-sha256", "-verify", publicKey.string(), "-signature",
                                         signature.string(), input.string()})
                   .status == 0;
    }

    test_support::TempFolder folder;

private:
    std::vector<std::string> baseArguments()
    {
        output = folder.path() / ("package" + std::to_string(counter++) + ".vzv");
        return {"/usr/bin/python3", sourceDir() + "/tests/libcore/video/effects/vzv1/make_vzv1_package.py",
                output.string(), "--signing-key", signingKey()};
    }

    // The script's run is made once per build tree for the same arguments and member bytes
    // (test_support::runSharedCommand), and its package copied to `output`.
    QByteArray run(std::vector<std::string> const& arguments)
    {
        inputs.push_back(arguments[1]);
        inputs.push_back(signingKey());
        try {
            test_support::runSharedCommand({"vzv1-package", arguments, inputs, {output}});
        } catch (std::exception const& error) {
            ADD_FAILURE() << error.what();
        }
        inputs.clear();
        return QByteArray::fromStdString(test_support::fileBytes(output));
    }

    std::filesystem::path output;
    // The files the next run reads: its members (or body, or raw archive), its script and its key.
    std::vector<std::filesystem::path> inputs;
    int counter = 0;
};

} // namespace vzv1_test
