// The libraries of the tax files, loaded when first used rather than when the program starts:
// libxml2 checks e-invoices and the Sistema Tessera Sanitaria's files against their schemas,
// libzip packs and reads those files, libcrypto encrypts their fiscal codes. Most desks use
// them a few times a year; loaded with the program, they cost every start some milliseconds
// before the login window.

#include "core/LateLibraries.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zip.h>

#include <ctime>

// One definition per function: the same name and declaration as the library's header.
#define LATE_XML(name, ...) LATE_CALL("libxml2.so.2", name, __VA_ARGS__)
// Each use expands to a body with its own static pointer, so whichever zip function runs first
// loads libzip, and each function is looked up once, at its first call.
#define LATE_ZIP(name, ...) LATE_CALL("libzip.so.4", name, __VA_ARGS__)
#define LATE_CRYPTO(name, ...) LATE_CALL("libcrypto.so.3", name, __VA_ARGS__)

extern "C" {

// libxml2

void xmlFreeDoc(xmlDocPtr cur)
{
    // The lookup goes through the opened library's handle, so it finds libxml2's function and not
    // this one of the same name. Returning a call that yields void is valid C++.
    LATE_XML(xmlFreeDoc, cur);
}

// The caller owns the document returned and gives it back through xmlFreeDoc; null means that no
// document could be built.
xmlDocPtr xmlReadMemory(const char *buffer, int size, const char *URL, const char *encoding,
                        int options)
{
    LATE_XML(xmlReadMemory, buffer, size, URL, encoding, options);
}

void xmlSchemaFreeParserCtxt(xmlSchemaParserCtxtPtr ctxt)
{
    LATE_XML(xmlSchemaFreeParserCtxt, ctxt);
}

void xmlSchemaFreeValidCtxt(xmlSchemaValidCtxtPtr ctxt)
{
    LATE_XML(xmlSchemaFreeValidCtxt, ctxt);
}

// The schema's text is read later, by xmlSchemaParse, so the buffer has to stay valid until then.
xmlSchemaParserCtxtPtr xmlSchemaNewMemParserCtxt(const char *buffer, int size)
{
    LATE_XML(xmlSchemaNewMemParserCtxt, buffer, size);
}

xmlSchemaParserCtxtPtr xmlSchemaNewParserCtxt(const char *URL)
{
    LATE_XML(xmlSchemaNewParserCtxt, URL);
}

// The context refers to the schema without owning it: the schema has to outlive it.
xmlSchemaValidCtxtPtr xmlSchemaNewValidCtxt(xmlSchemaPtr schema)
{
    LATE_XML(xmlSchemaNewValidCtxt, schema);
}

xmlSchemaPtr xmlSchemaParse(xmlSchemaParserCtxtPtr ctxt)
{
    LATE_XML(xmlSchemaParse, ctxt);
}

// The ctx pointer comes back as the first argument of serror, so what it points to has to live
// until the validation is over.
void xmlSchemaSetValidStructuredErrors(xmlSchemaValidCtxtPtr ctxt, xmlStructuredErrorFunc serror,
                                       void *ctx)
{
    LATE_XML(xmlSchemaSetValidStructuredErrors, ctxt, serror, ctx);
}

// Zero means valid, a positive number an invalid document, a negative one a failure of the
// validation itself.
int xmlSchemaValidateDoc(xmlSchemaValidCtxtPtr ctxt, xmlDocPtr instance)
{
    LATE_XML(xmlSchemaValidateDoc, ctxt, instance);
}

// libzip

int zip_close(zip_t *archive)
{
    // When this fails the archive is still open and still the caller's, who then has to end it
    // with zip_discard.
    LATE_ZIP(zip_close, archive);
}

void zip_discard(zip_t *archive)
{
    LATE_ZIP(zip_discard, archive);
}

void zip_error_fini(zip_error_t *error)
{
    LATE_ZIP(zip_error_fini, error);
}

void zip_error_init(zip_error_t *error)
{
    LATE_ZIP(zip_error_init, error);
}

int zip_fclose(zip_file_t *file)
{
    LATE_ZIP(zip_fclose, file);
}

// The archive takes the source over only on success; after a negative result the caller still has
// to free it.
zip_int64_t zip_file_add(zip_t *archive, const char *name, zip_source_t *source, zip_flags_t flags)
{
    LATE_ZIP(zip_file_add, archive, name, source, flags);
}

zip_file_t *zip_fopen_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags)
{
    LATE_ZIP(zip_fopen_index, archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t *file, void *buffer, zip_uint64_t length)
{
    LATE_ZIP(zip_fread, file, buffer, length);
}

zip_int64_t zip_get_num_entries(zip_t *archive, zip_flags_t flags)
{
    LATE_ZIP(zip_get_num_entries, archive, flags);
}

zip_t *zip_open_from_source(zip_source_t *source, int flags, zip_error_t *error)
{
    LATE_ZIP(zip_open_from_source, source, flags, error);
}

// With freeWhenDone set, libzip releases the data with free(), so it must come from malloc; with
// zero the data has to outlive its use by the archive.
zip_source_t *zip_source_buffer(zip_t *archive, const void *data, zip_uint64_t length,
                                int freeWhenDone)
{
    LATE_ZIP(zip_source_buffer, archive, data, length, freeWhenDone);
}

zip_source_t *zip_source_buffer_create(const void *data, zip_uint64_t length, int freeWhenDone,
                                       zip_error_t *error)
{
    LATE_ZIP(zip_source_buffer_create, data, length, freeWhenDone, error);
}

int zip_source_close(zip_source_t *source)
{
    LATE_ZIP(zip_source_close, source);
}

void zip_source_free(zip_source_t *source)
{
    LATE_ZIP(zip_source_free, source);
}

// The extra reference keeps the source alive after zip_close, which gives up the archive's own, so
// that the packed bytes can still be read from it.
void zip_source_keep(zip_source_t *source)
{
    LATE_ZIP(zip_source_keep, source);
}

int zip_source_open(zip_source_t *source)
{
    LATE_ZIP(zip_source_open, source);
}

zip_int64_t zip_source_read(zip_source_t *source, void *buffer, zip_uint64_t length)
{
    LATE_ZIP(zip_source_read, source, buffer, length);
}

int zip_source_seek(zip_source_t *source, zip_int64_t offset, int whence)
{
    LATE_ZIP(zip_source_seek, source, offset, whence);
}

zip_int64_t zip_source_tell(zip_source_t *source)
{
    LATE_ZIP(zip_source_tell, source);
}

int zip_stat_index(zip_t *archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t *stat)
{
    LATE_ZIP(zip_stat_index, archive, index, flags, stat);
}

// libcrypto

int ASN1_TIME_to_tm(const ASN1_TIME *s, struct tm *tm)
{
    LATE_CRYPTO(ASN1_TIME_to_tm, s, tm);
}

int BIO_free(BIO *a)
{
    LATE_CRYPTO(BIO_free, a);
}

// The BIO reads the buffer in place, so the buffer has to outlive it.
BIO *BIO_new_mem_buf(const void *buf, int len)
{
    LATE_CRYPTO(BIO_new_mem_buf, buf, len);
}

void EVP_PKEY_CTX_free(EVP_PKEY_CTX *ctx)
{
    LATE_CRYPTO(EVP_PKEY_CTX_free, ctx);
}

EVP_PKEY_CTX *EVP_PKEY_CTX_new(EVP_PKEY *pkey, ENGINE *e)
{
    LATE_CRYPTO(EVP_PKEY_CTX_new, pkey, e);
}

int EVP_PKEY_CTX_set_rsa_padding(EVP_PKEY_CTX *ctx, int pad_mode)
{
    LATE_CRYPTO(EVP_PKEY_CTX_set_rsa_padding, ctx, pad_mode);
}

// Called with a null out, it only writes the size needed to outlen; a second call with a buffer of
// that size encrypts.
int EVP_PKEY_encrypt(EVP_PKEY_CTX *ctx, unsigned char *out, size_t *outlen, const unsigned char *in,
                     size_t inlen)
{
    LATE_CRYPTO(EVP_PKEY_encrypt, ctx, out, outlen, in, inlen);
}

int EVP_PKEY_encrypt_init(EVP_PKEY_CTX *ctx)
{
    LATE_CRYPTO(EVP_PKEY_encrypt_init, ctx);
}

void EVP_PKEY_free(EVP_PKEY *pkey)
{
    LATE_CRYPTO(EVP_PKEY_free, pkey);
}

int EVP_PKEY_get_base_id(const EVP_PKEY *pkey)
{
    LATE_CRYPTO(EVP_PKEY_get_base_id, pkey);
}

// The parameter named out is the BIO that the certificate is read from.
X509 *PEM_read_bio_X509(BIO *out, X509 **x, pem_password_cb *cb, void *u)
{
    LATE_CRYPTO(PEM_read_bio_X509, out, x, cb, u);
}

void X509_free(X509 *a)
{
    LATE_CRYPTO(X509_free, a);
}

// The time returned belongs to the certificate: it is not freed and ends with X509_free.
const ASN1_TIME *X509_get0_notAfter(const X509 *x)
{
    LATE_CRYPTO(X509_get0_notAfter, x);
}

// The key returned is a reference of the caller's own, given back with EVP_PKEY_free.
EVP_PKEY *X509_get_pubkey(X509 *x)
{
    LATE_CRYPTO(X509_get_pubkey, x);
}

// The call moves *in past the bytes it read, so a caller that still needs the start of its buffer
// passes a copy of the pointer.
X509 *d2i_X509(X509 **a, const unsigned char **in, long len)
{
    LATE_CRYPTO(d2i_X509, a, in, len);
}

} // extern "C"
