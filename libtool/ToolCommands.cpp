/*
 * Defines the single command list that the tool's sources share.
 */
#include "ToolCommands.h"

CommandList gToolCommands;
