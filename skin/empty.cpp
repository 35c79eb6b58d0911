// Placeholder while the skin folder holds no picture.
