/*
 * Looks up the account of the effective user once and keeps that answer for all later calls.
 */
#include "platform/db/SystemUser.h"

#include <pwd.h>
#include <unistd.h>

QString SystemUserName() {
    static const QString name = [] {
        if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
            return QString::fromLocal8Bit(entry->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return name;
}
