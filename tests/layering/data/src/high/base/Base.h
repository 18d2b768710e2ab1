/*
 * Declares base() without exposing the low header its body needs.
 */
#pragma once

int base();
