#pragma once
// The document programs of resolutions, person cards and field placeholders, registered by the
// names the print menus of the lists and editors run.
namespace ui {

// Registers the commands "prnPostanovil" {ids, template path or HB_PostanovilDot Id, "GROUP" or
// empty}, "prnKomiss", "prnPersonCard" {ids, "<list code>\<template file>"}, "prnOnePerson",
// "prnTotalStr" {NoField} and "prnHB" {table, id, caption}. Each answers true when its document was
// made and handed over.
void registerResolutionForms();

} // namespace ui
