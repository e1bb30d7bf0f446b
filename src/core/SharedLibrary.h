#pragma once

#include <QString>

// A system library opened by its file name when the program first needs it
// rather than linked (so that it and its own libraries stay out of the
// start), with its functions looked up by name. The library stays loaded to
// the process's end.
class SharedLibrary
{
public:
    // Opens the library (a file name is looked for where the dynamic loader
    // looks, a path as it stands); error() says why it could not be.
    explicit SharedLibrary(const char *file);

    // False once the library could not be opened or lacks a function that
    // was looked up.
    bool isComplete() const { return m_error.isEmpty(); }
    // The loader's reason, naming the file and the missing function.
    const QString &error() const { return m_error; }

    // Sets function to the library's function of that name; false (and the
    // error set) when there is none.
    template<typename Function>
    bool resolve(const char *name, Function &function)
    {
        function = reinterpret_cast<Function>(lookUp(name));
        return function != nullptr;
    }

private:
    void *lookUp(const char *name);

    QString m_file;
    void *m_handle = nullptr;
    QString m_error;
};

// The functions of a library as an Api struct (function pointers and a
// QString error): resolveAll looks each up in the opened library. When the
// library cannot be opened or lacks one, every pointer stays null and error
// says why.
template<typename Api, typename ResolveAll>
Api LoadLibraryFunctions(const char *file, ResolveAll resolveAll)
{
    SharedLibrary library(file);
    Api api;
    resolveAll(library, api);
    if (!library.isComplete()) {
        api = Api();
        api.error = library.error();
    }
    return api;
}
