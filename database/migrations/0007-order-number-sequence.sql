-- On PostgreSQL order sequence numbers come from a sequence, drawn outside
-- the line's transaction and never held by one (gaps allowed); it goes on
-- from the counter row. SQLite keeps the row.
{{PostgreSQL}} CREATE SEQUENCE sq_落单序号;
{{PostgreSQL}} SELECT setval('sq_落单序号', (SELECT 落单序号 FROM T_最大落单序号) + 1, false);
