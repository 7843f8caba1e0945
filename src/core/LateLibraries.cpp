// The PostgreSQL client library and libcurl, loaded when first used rather than when the program
// starts. Between them they bring some twenty libraries (Kerberos, LDAP, TLS, SSH...) that the
// dynamic loader would otherwise map and relocate before the login window, for a desk that may
// use neither (the file, no mail).

#define CURL_DISABLE_TYPECHECK

#include "core/LateLibraries.h"

#include <QtGlobal>

#include <curl/curl.h>
#include <libpq-fe.h>

#include <cstdarg>

#include <dlfcn.h>

namespace LateLibraries {

void *loaded(const char *library)
{
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qFatal("Impossibile caricare la libreria %s: %s", library, dlerror());
    return handle;
}

void *function(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    if (!symbol)
        qFatal("La libreria non ha la funzione %s: %s", name, dlerror());
    return symbol;
}

} // namespace LateLibraries

// One definition per function: the same name and declaration as the library's header.
#define LATE_POSTGRES(name, ...) LATE_CALL("libpq.so.5", name, __VA_ARGS__)
#define LATE_CURL(name, ...) LATE_CALL("libcurl.so.4", name, __VA_ARGS__)

extern "C" {

void PQclear(PGresult *res)
{
    LATE_POSTGRES(PQclear, res);
}

char *PQerrorMessage(const PGconn *conn)
{
    LATE_POSTGRES(PQerrorMessage, conn);
}

PGresult *PQexec(PGconn *conn, const char *query)
{
    LATE_POSTGRES(PQexec, conn, query);
}

PGresult *PQexecParams(PGconn *conn, const char *command, int nParams, const Oid *paramTypes,
                       const char *const *paramValues, const int *paramLengths,
                       const int *paramFormats, int resultFormat)
{
    LATE_POSTGRES(PQexecParams, conn, command, nParams, paramTypes, paramValues, paramLengths,
                  paramFormats, resultFormat);
}

char *PQfname(const PGresult *res, int field_num)
{
    LATE_POSTGRES(PQfname, res, field_num);
}

Oid PQftype(const PGresult *res, int field_num)
{
    LATE_POSTGRES(PQftype, res, field_num);
}

int PQgetisnull(const PGresult *res, int tup_num, int field_num)
{
    LATE_POSTGRES(PQgetisnull, res, tup_num, field_num);
}

int PQgetlength(const PGresult *res, int tup_num, int field_num)
{
    LATE_POSTGRES(PQgetlength, res, tup_num, field_num);
}

char *PQgetvalue(const PGresult *res, int tup_num, int field_num)
{
    LATE_POSTGRES(PQgetvalue, res, tup_num, field_num);
}

int PQnfields(const PGresult *res)
{
    LATE_POSTGRES(PQnfields, res);
}

int PQntuples(const PGresult *res)
{
    LATE_POSTGRES(PQntuples, res);
}

char *PQresultErrorField(const PGresult *res, int fieldcode)
{
    LATE_POSTGRES(PQresultErrorField, res, fieldcode);
}

char *PQresultErrorMessage(const PGresult *res)
{
    LATE_POSTGRES(PQresultErrorMessage, res);
}

ExecStatusType PQresultStatus(const PGresult *res)
{
    LATE_POSTGRES(PQresultStatus, res);
}

ConnStatusType PQstatus(const PGconn *conn)
{
    LATE_POSTGRES(PQstatus, conn);
}

PGTransactionStatusType PQtransactionStatus(const PGconn *conn)
{
    LATE_POSTGRES(PQtransactionStatus, conn);
}

CURLcode curl_global_init(long flags)
{
    LATE_CURL(curl_global_init, flags);
}

CURL *curl_easy_init()
{
    LATE_CURL(curl_easy_init);
}

// The value's type follows from the option's number, as libcurl itself reads it: a long below
// CURLOPTTYPE_OBJECTPOINT, a pointer (data or function) up to CURLOPTTYPE_OFF_T, a curl_off_t
// from there, a pointer again from CURLOPTTYPE_BLOB.
CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    static auto *const real = reinterpret_cast<decltype(curl_easy_setopt) *>(
        LateLibraries::function(LateLibraries::loaded("libcurl.so.4"), "curl_easy_setopt"));
    va_list arguments;
    // The declaration is libcurl's own; the option, an enum of int, arrives as an int.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wvarargs"
#endif
    va_start(arguments, option);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
    CURLcode code = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long number = va_arg(arguments, long);
        code = real(handle, option, number);
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        const curl_off_t size = va_arg(arguments, curl_off_t);
        code = real(handle, option, size);
    } else {
        void *pointer = va_arg(arguments, void *);
        code = real(handle, option, pointer);
    }
    va_end(arguments);
    return code;
}

CURLcode curl_easy_perform(CURL *handle)
{
    LATE_CURL(curl_easy_perform, handle);
}

void curl_easy_cleanup(CURL *handle)
{
    LATE_CURL(curl_easy_cleanup, handle);
}

curl_slist *curl_slist_append(curl_slist *list, const char *text)
{
    LATE_CURL(curl_slist_append, list, text);
}

void curl_slist_free_all(curl_slist *list)
{
    LATE_CURL(curl_slist_free_all, list);
}

} // extern "C"
