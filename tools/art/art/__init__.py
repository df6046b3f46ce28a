"""Tamsel Cursors art pipeline: every cursor, picture and icon is drawn here from code."""
