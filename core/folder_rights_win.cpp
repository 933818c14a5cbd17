// Whether this user may create files in a folder, on Windows: the folder's access
// list asked with the process's own token, so that an administrator's program
// without raised rights gets the same answer as the system gives it when writing
// (Program Files: no). Where the access list cannot be read (some network and
// FAT drives), a file created and deleted at once answers.
#include "core/program_folder.h"

#include <QDir>
#include <QUuid>

#include <string>
#include <vector>

#include <windows.h>

namespace kalvento {

namespace {

std::wstring nativePath(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

// true or false when the access list answered, -1 when it could not be asked.
int accessListAllows(const std::wstring &folder)
{
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION
        | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(folder.c_str(), what, nullptr, 0, &size);
    if (size == 0)
        return -1;
    std::vector<char> descriptor(size);
    if (!GetFileSecurityW(folder.c_str(), what, descriptor.data(), size, &size))
        return -1;

    HANDLE processToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &processToken))
        return -1;
    HANDLE token = nullptr;
    const BOOL duplicated = DuplicateToken(processToken, SecurityImpersonation, &token);
    CloseHandle(processToken);
    if (!duplicated)
        return -1;

    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    DWORD wanted = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    MapGenericMask(&wanted, &mapping);
    PRIVILEGE_SET privileges{};
    DWORD privilegesSize = sizeof privileges;
    DWORD granted = 0;
    BOOL allowed = FALSE;
    const BOOL checked = AccessCheck(descriptor.data(), token, wanted, &mapping, &privileges, &privilegesSize,
                                     &granted, &allowed);
    CloseHandle(token);
    return checked ? (allowed ? 1 : 0) : -1;
}

bool fileCanBeCreatedIn(const QString &folder)
{
    const QString probe = QDir(folder).filePath(QStringLiteral(".kalvento-%1")
                                                    .arg(QUuid::createUuid().toString(QUuid::Id128)));
    const HANDLE file = CreateFileW(nativePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

} // namespace

bool userMayCreateFiles(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const std::wstring path = nativePath(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const int allows = accessListAllows(path);
    return allows >= 0 ? allows == 1 : fileCanBeCreatedIn(folder);
}

} // namespace kalvento
