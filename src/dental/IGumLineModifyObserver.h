#pragma once

// Editing events of gum lines. Nothing raises them yet; the manager implements them
// without effect.
class IGumLineModifyObserver
{
public:
    virtual ~IGumLineModifyObserver() = default;
    virtual void startEditGumLine() = 0;
    virtual void endEditGumLine() = 0;
    virtual void applyEditGumLine() = 0;
    virtual void onRemoveGumLine() = 0;
};
