/*
 * Declares widget() and includes nothing, so it adds no dependency.
 */
#pragma once

int widget();
