/*
 * Holds the out-of-line virtual destructor of the attribute base class.
 */
#include "scenegraph/TrelStateAttribute.h"

TrelStateAttribute::~TrelStateAttribute() = default;
