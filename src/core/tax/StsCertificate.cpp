/*
 * Finds the certificate whose RSA key encrypts the tax codes, judges it on a given day, and
 * encrypts with OpenSSL. read() turns a file into a Certificate and reports a failure in its
 * problem field; current() chooses among such results, and stateOf() is the one judgement from
 * which description() and refusal() draw their texts. encrypt() works from the bytes kept in the
 * Certificate and does not look at the expiry, so a caller asks refusal() first. The only state
 * kept between calls is encrypt()'s prepared key, one per thread.
 */
#include "core/tax/StsCertificate.h"

#include "core/tax/StsSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void loadStsResources()
{
    // Registers the resources explicitly, which Qt needs when they are linked from a static
    // library. current() calls this before it opens a path under :/sts.
    Q_INIT_RESOURCE(sts);
}

namespace StsCertificate {

namespace {

// A label for messages, never opened as a path.
const QString BuiltIn = QStringLiteral("(incluso nel programma)");

struct FreeX509
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct FreeKey
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct FreeContext
{
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
struct FreeBio
{
    void operator()(BIO *b) const { BIO_free(b); }
};

// The certificate in PEM or DER form.
std::unique_ptr<X509, FreeX509> parse(const QByteArray &data)
{
    // The BIO reads the bytes in place, without a copy, so data must outlive it.
    std::unique_ptr<BIO, FreeBio> bio(
        BIO_new_mem_buf(data.constData(), static_cast<int>(data.size())));
    if (!bio)
        return nullptr;
    X509 *x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (!x) {
        // The DER attempt starts again from the raw bytes, because the PEM attempt has consumed
        // the BIO. d2i_X509 moves the pointer it is given, hence a local one.
        const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
        x = d2i_X509(nullptr, &bytes, static_cast<long>(data.size()));
    }
    return std::unique_ptr<X509, FreeX509>(x);
}

Certificate read(const QString &path, const QString &source)
{
    Certificate certificate;
    certificate.source = source;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        certificate.problem =
            QStringLiteral("Impossibile leggere il certificato %1: %2")
                .arg(source, file.error() == QFileDevice::OpenError && !QFile::exists(path)
                                 ? QStringLiteral("il file non esiste")
                                 : QStringLiteral("il file non si apre (permessi o disco)"));
        return certificate;
    }
    // Kept byte for byte, even when the file is DER: encrypt() parses these bytes again and
    // compares them to recognise a certificate it has already prepared.
    certificate.pem = file.readAll();
    const auto x = parse(certificate.pem);
    std::unique_ptr<EVP_PKEY, FreeKey> key(x ? X509_get_pubkey(x.get()) : nullptr);
    struct tm end = {};
    // A certificate with another kind of key is refused here, since encrypt() sets an RSA padding.
    // The null tests come first because the later calls use x and key.
    if (!x || !key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA ||
        ASN1_TIME_to_tm(X509_get0_notAfter(x.get()), &end) != 1) {
        certificate.problem =
            QStringLiteral("Il file %1 non è un certificato RSA leggibile").arg(source);
        return certificate;
    }
    // struct tm counts years from 1900 and months from 0: tm_year 127, tm_mon 2, tm_mday 10 give
    // 10 March 2027.
    certificate.expiry = QDate(end.tm_year + 1900, end.tm_mon + 1, end.tm_mday);
    return certificate;
}

} // namespace

QString userFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Zampalog"));
}

Certificate current()
{
    const QString chosen = StsSettings::certificatePath();
    // A file named in the setting is returned even when it has a problem; there is no fall back to
    // the built-in one.
    if (!chosen.isEmpty())
        return read(chosen, chosen);
    loadStsResources();
    Certificate best = read(QStringLiteral(":/sts/SanitelCF.cer"), BuiltIn);
    const QDir folder(userFolder());
    const QStringList names = folder.entryList(
        {QStringLiteral("*.cer"), QStringLiteral("*.pem"), QStringLiteral("*.crt")},
        QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        const Certificate found = read(folder.filePath(name), folder.filePath(name));
        // A readable file replaces an unreadable choice, or one that expires earlier. On equal
        // dates the earlier candidate stays: the built-in one first, then the files by name.
        if (found.problem.isEmpty() && (!best.problem.isEmpty() || found.expiry > best.expiry))
            best = found;
    }
    return best;
}

State stateOf(const Certificate &certificate, const QDate &today)
{
    if (!certificate.problem.isEmpty() || !certificate.expiry.isValid())
        return State::Unreadable;
    // The expiry day itself still counts as usable. With an expiry of 31 March, 1 March is 30 days
    // away and Valid, 2 March is 29 away and ExpiringSoon, and 1 April is Expired.
    if (today > certificate.expiry)
        return State::Expired;
    if (today.daysTo(certificate.expiry) < WarningDays)
        return State::ExpiringSoon;
    return State::Valid;
}

QString description(const Certificate &certificate, const QDate &today)
{
    const QString expiry = certificate.expiry.toString(QStringLiteral("dd/MM/yyyy"));
    switch (stateOf(certificate, today)) {
    case State::Valid:
        return QStringLiteral("Certificato del Sistema TS valido fino al %1").arg(expiry);
    case State::ExpiringSoon:
        return QStringLiteral("Attenzione: il certificato del Sistema TS scade il %1. Scaricare "
                              "il nuovo certificato da sistemats.it e copiarlo nella cartella %2")
            .arg(expiry, userFolder());
    case State::Expired:
    case State::Unreadable:
        return refusal(certificate, today);
    }
    return {};
}

QString refusal(const Certificate &certificate, const QDate &today)
{
    switch (stateOf(certificate, today)) {
    case State::Valid:
    case State::ExpiringSoon:
        return {};
    case State::Expired:
        return QStringLiteral("Il certificato del Sistema TS (%1) è scaduto il %2: scaricare il "
                              "nuovo certificato da sistemats.it e copiarlo nella cartella %3")
            .arg(certificate.source, certificate.expiry.toString(QStringLiteral("dd/MM/yyyy")),
                 userFolder());
    case State::Unreadable:
        return certificate.problem + QStringLiteral(": copiare il certificato del Sistema TS "
                                                    "nella cartella %1")
                                         .arg(userFolder());
    }
    return {};
}

std::optional<QString> encrypt(const Certificate &certificate, const QString &text)
{
    // A sending encrypts thousands of codes with one certificate: its key is made ready once.
    thread_local QByteArray readyFor;
    thread_local std::unique_ptr<EVP_PKEY_CTX, FreeContext> context;
    if (!context || readyFor != certificate.pem) {
        // Both are emptied before the new key is tried, so a failure below leaves no context of
        // the previous certificate and the next call starts afresh.
        context.reset();
        readyFor.clear();
        const auto x = parse(certificate.pem);
        if (!x)
            return std::nullopt;
        std::unique_ptr<EVP_PKEY, FreeKey> key(X509_get_pubkey(x.get()));
        if (!key)
            return std::nullopt;
        std::unique_ptr<EVP_PKEY_CTX, FreeContext> made(EVP_PKEY_CTX_new(key.get(), nullptr));
        if (!made || EVP_PKEY_encrypt_init(made.get()) <= 0 ||
            EVP_PKEY_CTX_set_rsa_padding(made.get(), RSA_PKCS1_PADDING) <= 0)
            return std::nullopt;
        // The context holds its own reference to the key, so key and x may be released at the end
        // of this block.
        context = std::move(made);
        readyFor = certificate.pem;
    }
    const QByteArray plain = text.toUpper().toLatin1();
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    size_t length = 0;
    // The first call, without an output buffer, only asks for the size. A 2048-bit key gives 256
    // bytes, hence 344 characters of base64.
    if (EVP_PKEY_encrypt(context.get(), nullptr, &length, in, static_cast<size_t>(plain.size())) <=
        0)
        return std::nullopt;
    QByteArray out(static_cast<qsizetype>(length), '\0');
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char *>(out.data()), &length, in,
                         static_cast<size_t>(plain.size())) <= 0)
        return std::nullopt;
    out.truncate(static_cast<qsizetype>(length));
    return QString::fromLatin1(out.toBase64());
}

} // namespace StsCertificate
