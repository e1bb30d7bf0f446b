#pragma once

// An open 3D view of a calculation variant; deleting it closes and frees
// the window.
class Window3D
{
public:
    virtual ~Window3D() = default;
    virtual void close() = 0;
};
